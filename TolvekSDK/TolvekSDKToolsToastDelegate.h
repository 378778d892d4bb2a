#pragma once

// Told when a toast has closed (one second after it began to hide).
class TolvekSDKToolsToastDelegate {
  public:
    virtual ~TolvekSDKToolsToastDelegate() = default;
    virtual void ToastDidRemove() = 0;
};
