#pragma once

#include <filesystem>

namespace standins {

// A self-signed certificate for 127.0.0.1 and localhost with its private key,
// made at run time as PEM files in a temporary folder that goes away with it.
// The certificate file doubles as the CA file a client trusts.
class SelfSignedCertificate {
  public:
    SelfSignedCertificate();
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    bool valid() const { return valid_; }
    const std::filesystem::path& certFile() const { return certFile_; }
    const std::filesystem::path& keyFile() const { return keyFile_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path certFile_;
    std::filesystem::path keyFile_;
    bool valid_ = false;
};

} // namespace standins
