#pragma once
// The main program's message-box texts and captions, as the user sees them.

namespace lumora::messages {

inline constexpr char kCaptionHint[] = "提示";   // string 1006
inline constexpr char kCaptionError[] = "错误";

inline constexpr char kChooseFolder[] = "请选择文件夹";                      // string 1005
inline constexpr char kNoPhotos[] = "在选定的文件夹中没有找到图片文件";      // string 1007
inline constexpr char kChooseTemplate[] = "请选择一个模板";                  // string 1008
inline constexpr char kFolderCreateFailed[] = "生成目录文件夹失败";
inline constexpr char kFileCopyFailed[] = "拷贝文件失败";
inline constexpr char kPhotoFolderIsTarget[] = "照片文件夹不能是生成的文件夹，请重新选择";
inline constexpr char kDesktopDone[] = "桌面已设置成功，请查看！";
// The success box's second line when photos were left out; %d is their number.
inline constexpr char kPhotosSkipped[] = "有 %d 张图片无法读取，已跳过。";
// The desktop host's settings file could not be written: the host would start without photos.
inline constexpr char kSettingsWriteFailed[] = "保存设置文件失败，请检查安装文件夹是否可以写入";

}  // namespace lumora::messages
