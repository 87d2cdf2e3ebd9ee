#include "settings/module_zeko.h"

#include "settings_screen/frm_wari_settei.h"

namespace zeko {

std::string ReadLastField(rt::Files& files, const std::filesystem::path& path) {
  const int number = files.FreeFile();
  rt::FileGuard guard(files, number);
  files.Open(path, rt::FileMode::Input, number);
  std::string_view field;  // a view into the file as read, copied once at the end
  while (!files.Eof(number)) field = files.Input(number);
  std::string last(field);
  files.Close(number);
  return last;
}

void ParsePrefField(std::string_view field, std::span<std::int16_t> elements) {
  std::string value;
  std::size_t k = 1;
  for (const char c : field) {
    if (c != ';') {
      value += c;
      continue;
    }
    if (k >= elements.size()) throw rt::Error(rt::kSubscriptOutOfRange);
    elements[k] = rt::TextToInteger(value);
    value.clear();
    ++k;
  }
}

std::string UnexpectedErrorMessage(int number) {
  return "予期せぬエラーです。プログラムを終了します。\r\n"
         "プログラム作成者に エラー番号 を報告してください\r\n"
         "（エラー番号： " +
         rt::LongToText(number) + "）";
}

std::string FileTooLargeMessage() {
  return "設定ファイル " + std::string(kPrefFileName) + " が大きすぎるため読み込めません（" +
         std::to_string(rt::kMaxFileBytes) + " バイトまで）。\r\nファイルを確認してください。";
}

std::string SaveFailedMessage(int number) {
  return "設定を保存できませんでした。画面の値はそのまま残っています。\r\n"
         "（エラー番号： " +
         rt::LongToText(number) + "）";
}

std::filesystem::path Module_Zeko::PrefPath() const {
  return runtime_.appFolder() / kPrefFileName;
}

void Module_Zeko::WritePrefLine(std::string_view line) {
  rt::Files& files = runtime_.files();
  const int number = files.FreeFile();
  rt::FileGuard guard(files, number);
  files.Open(PrefPath(), rt::FileMode::Output, number);
  files.PrintLine(number, line);
  files.Close(number);
}

void Module_Zeko::ShowFileError(int number) {
  if (number == rt::kPathNotFound) {
    runtime_.msgBox("パスが不正です", "ファイル読取エラー", rt::Icon::Error);
  } else if (number == rt::kFileTooLarge) {
    runtime_.msgBox(FileTooLargeMessage(), "ファイル読取エラー", rt::Icon::Error);
  } else {
    runtime_.msgBox(UnexpectedErrorMessage(number), "エラートラップ", rt::Icon::Error);
  }
}

void Module_Zeko::ShowSaveError(int number) {
  runtime_.msgBox(SaveFailedMessage(number), "保存エラー", rt::Icon::Warning);
}

void Module_Zeko::Trap(int number, PrefTrap caller, const std::function<void()>& retry) {
  constexpr auto kError = rt::Icon::Error;
  if (number == rt::kFileNotFound) {
    if (caller == PrefTrap::DefaultButton) {
      runtime_.msgBox("ファイルが見つかりません", "ファイル読取エラー", kError);
      runtime_.end();
    }
    runtime_.msgBox("設定を保存したファイルが見つからなかったので、デフォルトファイルを作成します",
                    "デフォルトファイル作成", kError);
    WriteDefaultFile();
    retry();
    return;
  }
  ShowFileError(number);
  runtime_.end();
}

void Module_Zeko::Pref_Load() {
  try {
    const std::string field = ReadLastField(runtime_.files(), PrefPath());
    ParsePrefField(field, int固定割引率と消費税);
    // The first use of the settings screen loads it, and its Load runs Pref_Load once more.
    for (int j = 1; j <= 4; ++j) {
      settei_->txt固定割引率と消費税[j].setText(
          rt::IntegerToText(int固定割引率と消費税[static_cast<std::size_t>(j)]));
    }
    dbl消費税率 = static_cast<double>(int固定割引率と消費税[4]) / 100.0;
  } catch (const rt::Error& e) {
    Trap(e.number(), PrefTrap::PrefLoad, [this] { Pref_Load(); });
  }
}

}  // namespace zeko
