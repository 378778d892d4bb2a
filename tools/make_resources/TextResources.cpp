/*
 * Builds text files of the app bundle as strings: two localized string tables in the quoted key =
 * value form of .strings files, and a property-list configuration. table turns an ordered list of
 * pairs into the file body and passes every key and value through escape. The plist is a fixed
 * literal returned as is.
 */
#include "tools/make_resources/TextResources.h"

#include <utility>
#include <vector>

namespace mkres {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// Writes a comment line holding the header, a blank line, then one quoted line per pair in list
// order. A duplicate key is written as often as it occurs.
std::string table(const std::string& header, const Entries& entries) {
    std::string out = "/* " + header + " */\n\n";
    for (const auto& [k, v] : entries)
        out += "\"" + escape(k) + "\" = \"" + escape(v) + "\";\n";
    return out;
}

} // namespace

std::string localizableStrings() {
    // Keys are the lookup names and values are written as given. Each pair becomes one line,
    // whatever its value.
    return table("Localizable.strings (zh-Hans)",
                 {
                     // Recorder
                     {"NoPush", "没有更多声音啦"},
                     {"Over60s", "录音最长60秒哦"},
                     {"NoOver01s", "录音时间太短啦，至少说1秒"},
                     {"NoClickToStop", "正在录音，松开手指结束"},
                     {"IsTurning", "正在变声..."},
                     {"RecorderBusy", "上一段录音还在保存，请稍后再按"},
                     // Sending
                     {"NoNetwork", "网络不给力，请稍后再试"},
                     {"AlertTitle", "提示"},
                     {"AlertOKButton", "确定"},
                     {"NoWX", "您还没有安装微信，请先安装微信"},
                     {"NoSupportWX", "您的微信版本过低，请升级到最新版本"},
                     {"NoQQ", "您还没有安装QQ，请先安装QQ"},
                     {"NoSupportQQ", "您的QQ版本过低，请升级到最新版本"},
                     {"UploadFailed", "发送失败，请稍后再试"},
                     {"ShareTitle", "搞怪变声器"},
                     {"Sharedescription", "听听我变声后的声音，笑死我了！"},
                     // Rating
                     {"GoodTitle", "喜欢搞怪变声器吗？"},
                     {"GoodContent", "去给我们一个五星好评吧，好评立送积分！"},
                     {"GoodNO", "残忍拒绝"},
                     {"GoodOK", "去好评"},
                     // Voice library; the voice paths are used whole, so no prefix is cut.
                     {"useVoice", "常用音效"},
                     {"myVoice", "我的录音"},
                     {"AllFilePath", ""},
                     // More screen
                     {"section0", "我的积分"},
                     {"section1", "设置"},
                     {"section2", "精品推荐"},
                     {"section0-row0", "分享、好评都能赚积分，积分越多，惊喜越多！"},
                     {"section0-row0-detail", ""},
                     {"section0-row1", "当前积分："},
                     {"section0-row1-detail", ""},
                     {"section0-row2", "分享给朋友"},
                     {"section0-row2-detail", "分享得积分"},
                     {"section1-row0", "关于我们"},
                     {"section1-row0-detail", ""},
                     {"section1-row1", "检查更新"},
                     {"section1-row1-detail", ""},
                     {"section1-row2", "关注微信公众号"},
                     {"section1-row2-detail", "Drovani"},
                     {"section1-row3", "给我们好评"},
                     {"section1-row3-detail", "好评送积分"},
                     {"section1-row4", "意见反馈"},
                     {"section1-row4-detail", ""},
                     {"NO_Update", "已经是最新版本啦"},
                     // Earn-points screen
                     {"GetCoin_StateTitle", "完成下面的任务即可获得金币"},
                 });
}

std::string sdkLocalizeStrings() {
    return table("TolvekSDKLocalize.strings (zh-Hans)",
                 {
                     {"SDK_WARN", "警告"},
                     {"SDK_CONFIG_UNVALID", "TolvekSDKConfig 配置无效：缺少 app_Key"},
                     {"SDK_CONFIG_NO_USR", "TolvekSDKConfig 配置缺少 usr"},
                     {"SDK_ALERT_CANCELBTN", "知道了"},
                     {"SDK_SELFAD_JUMP_DEFAULT", "去看看"},
                     {"SDK_SELFAD_CLOSE_DEFAULT", "关闭"},
                 });
}

std::string sdkConfigPlist() {
    // Returned verbatim: the raw literal needs no escaping of quotes or tabs and does not pass
    // through escape, so any edit must itself stay valid plist XML.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>sdk_info</key>
	<dict>
		<key>app_Key</key>
		<string>00000000000000000000000000000000</string>
		<key>appSerect</key>
		<string>00000000000000000000000000000000</string>
		<key>usr</key>
		<string>velnorit</string>
		<key>activeKey</key>
		<string>0000000000000000</string>
		<key>debug</key>
		<string>0</string>
	</dict>
	<key>AppInfo</key>
	<dict>
		<key>channel</key>
		<string>appstore</string>
		<key>itunes_id</key>
		<string>123456</string>
	</dict>
	<key>VideoAds</key>
	<dict>
		<key>Vungle</key>
		<dict>
			<key>appid</key>
			<string>000000000000000000000000</string>
		</dict>
		<key>UnityAds</key>
		<dict>
			<key>GameID</key>
			<string>0000000</string>
		</dict>
	</dict>
</dict>
</plist>
)";
}

} // namespace mkres
