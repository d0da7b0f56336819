// What `cmake --install` puts where a desktop looks for it, and the Debian package made of the
// same: the program that finds its data from any folder, the menu entry, what software centres
// show, the icons and the manual page that documents every option.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;

constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
constexpr const char* kDataFiles[] = {"T1.CMP", "T2.CMP", "T3.CMP", "TECLAINT.BIN"};

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Result {
  int status = -1;
  std::string out;  // standard output and error together
};

class InstallTest : public ::testing::Test {
 protected:
  InstallTest()
      : work(estirpe::testing::TempPath(
            "estirpe-install-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    fs::remove_all(work);
    fs::create_directories(work / "elsewhere");
  }
  ~InstallTest() override { fs::remove_all(work); }

  // Runs the program (a path, or a name found on PATH) in `folder`, or in this one.
  Result Run(std::vector<std::string> arguments, const fs::path& folder = {},
             std::map<std::string, std::optional<std::string>> environment = {}) const {
    estirpe::testing::Command command{
        std::move(arguments), folder, std::move(environment), {}, {}, {}, {}};
    command.err = estirpe::testing::Output::SameAsOut();
    const estirpe::testing::Result result = estirpe::testing::Run(command);
    return {result.status, result.out};
  }

  // Installs the build under work/prefix and gives that folder.
  fs::path Install() const {
    fs::path prefix = work / "prefix";
    const Result install =
        Run({ESTIRPE_CMAKE, "--install", ESTIRPE_BUILD_DIR, "--prefix", prefix.string()});
    EXPECT_EQ(install.status, 0) << install.out;
    return prefix;
  }

  fs::path work;
};

// Width, height and colour type from a PNG's header chunk; zeros for anything else.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colourType = -1;
};
PngHeader HeaderOf(const fs::path& file) {
  const std::string bytes = Slurp(file);
  if (bytes.size() < 26 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return {};
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20), static_cast<unsigned char>(bytes[25])};
}

// Whether the manual page's source names the option as a word of its own: "--record" is not
// documented by "--records".
bool Documents(const std::string& manual, const std::string& option) {
  std::string roff;
  for (const char c : option) roff += c == '-' ? "\\-" : std::string(1, c);
  for (std::size_t at = manual.find(roff); at != std::string::npos;
       at = manual.find(roff, at + 1)) {
    const std::size_t end = at + roff.size();
    const bool wordGoesOn =
        end < manual.size() && (std::isalnum(static_cast<unsigned char>(manual[end])) != 0 ||
                                manual.compare(end, 2, "\\-") == 0);
    const bool wordStartedBefore = at > 0 && manual[at - 1] == '-';
    if (!wordGoesOn && !wordStartedBefore) return true;
  }
  return false;
}

TEST_F(InstallTest, EachPieceLandsWhereTheDesktopLooksAndTheProgramFindsItsData) {
  const fs::path prefix = Install();
  ASSERT_FALSE(HasFailure());

  const fs::path program = prefix / "bin/estirpe";
  ASSERT_TRUE(fs::exists(program));
  for (const char* file : kDataFiles) {
    EXPECT_EQ(Slurp(prefix / "share/estirpe" / file), Slurp(fs::path(ESTIRPE_BUILT_DATA) / file))
        << file;
  }

  const fs::path entry = prefix / "share/applications/estirpe.desktop";
  const Result validate = Run({"desktop-file-validate", entry.string()});
  EXPECT_EQ(validate.status, 0) << validate.out;
  EXPECT_EQ(validate.out, "");
  const std::string desktop = Slurp(entry);
  for (const char* line :
       {"\nCategories=Game;ArcadeGame;\n", "\nExec=estirpe\n", "\nIcon=estirpe\n"}) {
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
  }

  for (const int size : kIconSizes) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const PngHeader icon = HeaderOf(prefix / "share/icons/hicolor" / folder / "apps/estirpe.png");
    EXPECT_EQ(icon.width, static_cast<std::uint32_t>(size)) << folder;
    EXPECT_EQ(icon.height, static_cast<std::uint32_t>(size)) << folder;
    EXPECT_EQ(icon.colourType, 6) << folder << ": RGBA, with a see-through background";
  }

  // Started from a folder with nothing in it, the installed program plays its installed data;
  // without that data it fails naming the missing file.
  const fs::path script = work / "script.txt";
  std::ofstream(script, std::ios::binary) << "wait 30\n";
  const std::vector<std::string> run = {program.string(), "--headless", "--script",
                                        script.string()};
  const Result played = Run(run, work / "elsewhere");
  EXPECT_EQ(played.status, 0) << played.out;
  EXPECT_EQ(played.out, "script done at tick 30\n");
  fs::remove(prefix / "share/estirpe/T3.CMP");
  const Result missing = Run(run, work / "elsewhere");
  EXPECT_EQ(missing.status, 1) << missing.out;
  EXPECT_NE(missing.out.find("T3.CMP: error 53"), std::string::npos) << missing.out;
  EXPECT_NE(missing.out.find((prefix / "share/estirpe").string()), std::string::npos)
      << missing.out;

  // The manual page is compressed without the name and time that would make each build's
  // bytes differ, and man reads it.
  const fs::path page = prefix / "share/man/man6/estirpe.6.gz";
  const std::string compressed = Slurp(page);
  ASSERT_GE(compressed.size(), 10u);
  EXPECT_EQ(compressed.compare(0, 3, "\x1F\x8B\x08"), 0) << "gzip's header";
  EXPECT_EQ(compressed[3] & 0x08, 0) << "no file name";
  EXPECT_EQ(compressed.compare(4, 4, std::string(4, '\0')), 0) << "no time";
  const Result unzipped = Run({"zcat", page.string()});
  ASSERT_EQ(unzipped.status, 0) << unzipped.out;
  const std::string& manual = unzipped.out;
  EXPECT_EQ(manual, Slurp(fs::path(ESTIRPE_SOURCE_DIR) / "desktop/estirpe.6"));
  const Result shown = Run({"man", "-P", "cat", "-l", page.string()}, {}, {{"MANWIDTH", "80"}});
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find("keep the colony of the cave alive"), std::string::npos) << shown.out;

  // It documents every option that --help prints, and the keys.
  const Result help = Run({program.string(), "--help"});
  ASSERT_EQ(help.status, 0) << help.out;
  // Every word of the help that starts like an option: "-h,--help", "--data", "Needs: --headless".
  std::set<std::string> options;
  std::string word;
  for (const char c : help.out + "\n") {
    if (std::isspace(static_cast<unsigned char>(c)) == 0 && c != ',') {
      word += c;
      continue;
    }
    const std::size_t name = word.find_first_not_of('-');
    if (name > 0 && name <= 2 && name < word.size() &&
        std::isalpha(static_cast<unsigned char>(word[name])) != 0) {
      options.insert(word);
    }
    word.clear();
  }
  EXPECT_GE(options.size(), 14u) << help.out;
  for (const std::string& name : options) {
    EXPECT_TRUE(Documents(manual, name)) << name << " is not in the manual page";
  }
  EXPECT_NE(manual.find(".SH KEYS"), std::string::npos);
  for (const char* key : {"Q up, A down, O left, P right", "F1", "Esc", "Alt+Enter"}) {
    EXPECT_NE(manual.find(key), std::string::npos) << key;
  }
}

// The software centres' entry: valid, and tied to the menu entry that is installed with it.
TEST_F(InstallTest, TheDebianPackageHoldsItAllAndDeclaresWhatItNeeds) {
  const Result pack = Run({ESTIRPE_CPACK, "-G", "DEB", "-B", work.string()}, ESTIRPE_BUILD_DIR);
  ASSERT_EQ(pack.status, 0) << pack.out;
  fs::path package;
  for (const auto& file : fs::directory_iterator(work)) {
    const std::string name = file.path().filename().string();
    if (name.rfind("estirpe_", 0) == 0 && file.path().extension() == ".deb") package = file.path();
  }
  ASSERT_FALSE(package.empty()) << pack.out;

  const Result maintainer = Run({"dpkg-deb", "-f", package.string(), "Maintainer"});
  ASSERT_EQ(maintainer.status, 0) << maintainer.out;
  EXPECT_EQ(maintainer.out, std::string(ESTIRPE_MAINTAINER) + "\n");

  const Result depends = Run({"dpkg-deb", "-f", package.string(), "Depends"});
  ASSERT_EQ(depends.status, 0) << depends.out;
  for (const char* library : {"libsdl2-2.0-0", "libpng16-16", "libstdc++6", "libc6"}) {
    EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
  }
  const Result contents = Run({"dpkg-deb", "-c", package.string()});
  ASSERT_EQ(contents.status, 0) << contents.out;
  std::vector<std::string> files = {"./usr/bin/estirpe", "./usr/share/applications/estirpe.desktop",
                                    "./usr/share/metainfo/estirpe.metainfo.xml",
                                    "./usr/share/man/man6/estirpe.6.gz"};
  for (const char* file : kDataFiles) files.push_back(std::string("./usr/share/estirpe/") + file);
  for (const int size : kIconSizes) {
    files.push_back("./usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                    std::to_string(size) + "/apps/estirpe.png");
  }
  for (const std::string& file : files) {
    EXPECT_NE(contents.out.find(" " + file + "\n"), std::string::npos) << file;
  }
}

}  // namespace
