// The settings file on any bytes. The reader gives the file's last field (checked against a
// plain reading of the separators) and the parser gives values or raises 6, 9 or 13. Then the
// whole program starts on the same file: it either shows no box and holds the values, or shows
// the unexpected-error box with the number the parse raised and ends. It never crashes, never
// leaves a file open, and never writes the file.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "fuzz/fuzz_check.h"
#include "runtime/error.h"
#include "settings/module_zeko.h"

namespace {

using zeko::fuzz::Require;
namespace fs = std::filesystem;
namespace rt = zeko::rt;

class RecordedBoxes : public rt::MessageBoxes {
 public:
  rt::Answer show(const rt::Box& box) override {
    log.push_back(box);
    return rt::Answer::Ok;
  }
  std::vector<rt::Box> log;
};

const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string name = (fs::temp_directory_path() / "zeko-fuzz-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Folder(), ec);
    });
    return fs::path(name);
  }();
  return folder;
}

// The last field as a reading of the separators: one line end or comma closing the file
// belongs to the last field; the field is what follows the separator before it.
std::string LastFieldOf(std::string_view bytes) {
  if (bytes.ends_with("\r\n")) {
    bytes.remove_suffix(2);
  } else if (!bytes.empty() &&
             (bytes.back() == '\r' || bytes.back() == '\n' || bytes.back() == ',')) {
    bytes.remove_suffix(1);
  }
  const std::size_t sep = bytes.find_last_of(",\r\n");
  return std::string(sep == std::string_view::npos ? bytes : bytes.substr(sep + 1));
}

template <std::size_t N>
int ParseError(std::string_view field, std::array<std::int16_t, N>& elements) {
  try {
    zeko::ParsePrefField(field, elements);
    return 0;
  } catch (const rt::Error& e) {
    return e.number();
  }
}

std::string ReadBack(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fs::path path = Folder() / zeko::kPrefFileName;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  rt::Files files;
  std::string field;
  try {
    field = zeko::ReadLastField(files, path);
  } catch (const rt::Error&) {
    Require(false, "reading an existing file raised an error", bytes);
  }
  Require(files.openCount() == 0, "the reader closes its file", bytes);
  Require(field == LastFieldOf(bytes), "the reader gives the last field", bytes);

  std::array<std::int16_t, 10> registerValues{};  // the register load reads up to nine
  std::array<std::int16_t, 5> prefValues{};       // Pref_Load reads four
  const int registerError = ParseError(field, registerValues);
  const int prefError = ParseError(field, prefValues);
  for (const int e : {registerError, prefError}) {
    Require(e == 0 || e == rt::kOverflow || e == rt::kSubscriptOutOfRange || e == rt::kTypeMismatch,
            "the parser raises only 6, 9 or 13", bytes);
  }
  Require(registerValues[0] == 0 && prefValues[0] == 0, "element 0 is never written", bytes);

  auto boxes = std::make_shared<RecordedBoxes>();
  rt::Services services;
  services.boxes = boxes;
  services.appFolder = Folder();
  zeko::Program program(services);
  try {
    program.start();
  } catch (...) {
    Require(false, "start-up let an exception out", bytes);
  }
  const int expected = registerError != 0 ? registerError : prefError;
  if (expected == 0) {
    Require(boxes->log.empty() && !program.runtime.ended(), "a readable file starts quietly",
            bytes);
    Require(program.module.int固定割引率と消費税 == prefValues, "the shared state holds the values",
            bytes);
    for (int j = 1; j <= 4; ++j) {
      Require(program.frmWari_Settei.txt固定割引率と消費税[j].text() ==
                  rt::IntegerToText(prefValues[static_cast<std::size_t>(j)]),
              "the settings fields show the values", bytes);
    }
  } else {
    const rt::Box box{zeko::UnexpectedErrorMessage(expected), "エラートラップ", rt::Icon::Error,
                      rt::Buttons::Ok};
    Require(boxes->log.size() == 1 && boxes->log[0] == box && program.runtime.ended(),
            "an unreadable file ends with the error's box", bytes);
  }
  Require(program.runtime.files().openCount() == 0, "start-up leaves no file open", bytes);
  Require(ReadBack(path) == bytes, "a load never writes the file", bytes);
  return 0;
}
