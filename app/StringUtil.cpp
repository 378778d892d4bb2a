#include "app/StringUtil.h"

#include "platform/core/Md5.h"

std::string StringUtil::md5Digest(std::string_view text) {
    return core::Md5::hexOfText(text);
}
