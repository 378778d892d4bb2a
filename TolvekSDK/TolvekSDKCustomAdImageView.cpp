/*
 * Acts on taps of the custom ad picture: showAD opens the jump URL when the system can and then
 * closes either way, while closeAD clears the fields, takes the picture, its parts and its
 * container off screen, and asks for fresh custom-ad data.
 */
#include "TolvekSDK/TolvekSDKCustomAdImageView.h"
#include "TolvekSDK/TolvekSDKServerCenter.h"
#include "TolvekSDK/TolvekSDKUtilInner.h"
#include "platform/ui/Application.h"

void TolvekSDKCustomAdImageView::showAD() {
    if (!adURL_) return;
    std::string url = TolvekSDKUtilInner::jumpURLText(*adURL_);
    if (ui::Application::shared().canOpenURL(url)) ui::Application::shared().openURL(url);
    closeAD();
}

void TolvekSDKCustomAdImageView::closeAD() {
    adURL_.reset();
    applicationScheme_.reset();
    auto keep = std::static_pointer_cast<ui::View>(shared_from_this());
    auto container = superview();
    while (!subviews().empty())
        subviews().back()->removeFromSuperview();
    removeFromSuperview();
    if (container) container->removeFromSuperview();
    TolvekSDKServerCenter::defaultCenter()->reloadCustomAdData();
}
