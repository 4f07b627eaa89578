#pragma once
// Texts the download dialogs and the updaters show. The front ends format them (printf) and show
// them; the portable code only says which one applies.
namespace lumora::texts {

// Boxes of the MD5 computation.
inline constexpr char kMd5Caption[] = "MD5";
inline constexpr char kMd5CryptoUnavailable[] = "Could not start crypto library";
inline constexpr char kMd5CannotOpen[] = "Failed to open - Invaild File";

inline constexpr char kCaptionHint[] = "提示";
inline constexpr char kCaptionError[] = "错误";
inline constexpr char kCaptionSuccess[] = "成功";
inline constexpr char kWorkerFailed[] = "Couldn't create worker thread!";
inline constexpr char kConfirmCancel[] = "确认要取消更新吗？";

// Template download dialog.
inline constexpr char kTemplateOverall[] = "正在更新第%d个模板,共有%d个模板需要更新";
inline constexpr char kTemplateDownloading[] = "正在下载模板[%s],大小为%s,已下载%s";
inline constexpr char kTemplateStarting[] = "开始下载模板[%s]";
inline constexpr char kTemplateDownloadFailed[] = "下载模板[%s]失败";
inline constexpr char kTemplateInstalling[] = "正在安装模板[%s],请稍等...";
inline constexpr char kTemplateInstalled[] = "安装模板[%s]成功";
inline constexpr char kTemplateInstallFailed[] = "安装模板[%s]发生错误";
inline constexpr char kTemplateSummary[] = "本次更新过程中,有%d个模板更新失败,可以在下次运行软件时尝试更新。";
inline constexpr char kTemplateChooseValid[] = "请选择正确的模板";
// Boxes of the version check.
inline constexpr char kXmlHttpCreateError[] = "CreateInstance XMLHTTP Error";
inline constexpr char kXmlHttpOpenError[] = "XMLHTTP open Error";
inline constexpr char kXmlHttpStatusError[] = "pHttp->status error";
inline constexpr char kTemplateTip[] = "小贴士！%d个新模板可下载，点击　　　　　　　自动下载";

// Program updater.
inline constexpr char kUpdateOverall[] = "正在更新第%d个软件包,共有%d个软件包需要更新";
inline constexpr char kUpdateDownloading[] = "正在下载更新软件包[%s],大小为%s,已下载%s";
inline constexpr char kUpdateStarting[] = "开始下载软件包[%s]";
inline constexpr char kUpdateVerifying[] = "正在验证下载的软件包[%s],请稍等...";
inline constexpr char kUpdateStaged[] = "下载软件包[%s]成功";
inline constexpr char kUpdateReadError[] = "本次更新过程中读取升级文件发生错误,可以在下次运行软件时尝试更新。";
inline constexpr char kUpdateDownloadFailed[] = "本次更新过程中下载软件包[%s]失败，可以在下次运行软件时尝试更新。";
inline constexpr char kUpdateMd5Failed[] = "本次更新过程中验证下载软件包[%s]的MD5失败，可以在下次运行软件时尝试更新。";
inline constexpr char kUpdateVerifyFailed[] = "本次更新过程中验证下载软件包[%s]失败，可以在下次运行软件时尝试更新。";
inline constexpr char kUpdateMoveFailed[] = "移动文件失败";
inline constexpr char kUpdateDone[] = "软件已更新成功。";
inline constexpr char kUpdatePrompt[] = "新的版本可用，现在是否升级？\r\n升级过程中，devu将退出运行，更新结束后再继续运行。";
inline constexpr char kUpdatePromptCaption[] = "devu升级提示";

}  // namespace lumora::texts
