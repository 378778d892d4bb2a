/*
 * Gives every new caption label a white text outline of width 3.
 */
#include "TolvekSDK/TolvekSDkCustomLabel.h"

TolvekSDkCustomLabel::TolvekSDkCustomLabel() {
    setTextOutline(ui::TextOutline{ui::Color::white(), 3});
}
