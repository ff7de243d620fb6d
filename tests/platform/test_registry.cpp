/*
 * Tests the registry that the layer keeps in memory, filled either through test hooks or from a
 * text file named by an environment variable. The fixture empties and refills the shared store
 * before each test and empties it again afterwards. The file tests open their keys in child
 * processes, since the file is read at first use and an earlier test may already have used the
 * registry in this one. The child's exit code carries the result back.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "win32_testhooks.h"
#include "win32layer.h"

namespace {

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    win32RegistryReset();
    // The size passed below includes the terminator: four units, 8 bytes.
    const char16_t value[] = u"enu";
    win32RegistrySetValue(u"Software\\Maker\\Product", u"LangAbbrev", REG_SZ, value, sizeof value);
    // Two units without a terminator, 4 bytes, to show that binary data comes back with nothing
    // added.
    const char16_t raw[] = {u'a', u'b'};
    win32RegistrySetValue(u"Software\\Maker\\Product", u"Raw", REG_BINARY, raw, sizeof raw);
  }
  void TearDown() override { win32RegistryReset(); }
};

TEST_F(Registry, KeysOpenWithoutRegardToCaseAndTheirParentsExist) {
  // Only the product key was given values; "Software" exists as its parent, and the empty path and
  // the lone backslash open the root. Case, slash direction and a trailing separator make no
  // difference.
  const std::u16string present[] = {u"software\\MAKER\\product", u"Software/Maker/Product\\", u"Software", u"", u"\\"};
  for (const auto &path : present) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_NE(key, nullptr);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
  // Starts as a non-null value so that the check below proves that a failed open clears it.
  HKEY key = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Other", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
}

TEST_F(Registry, SubKeysOpenRelativeToAnOpenKey) {
  HKEY software = nullptr, product = nullptr, same = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(software, u"Maker\\Product", 0, KEY_READ, &product), ERROR_SUCCESS);
  // A null subkey opens the same key again under a new handle.
  ASSERT_EQ(RegOpenKeyExW(product, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
  DWORD bytes = 0;
  // Without a data buffer the call only reports the size needed.
  EXPECT_EQ(RegQueryValueExW(same, u"langabbrev", nullptr, nullptr, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(bytes, 8u);
  RegCloseKey(same);
  RegCloseKey(product);
  RegCloseKey(software);
  // Paths are recorded in full from the root, in lower case and with backslashes, also for keys
  // opened relative to another. Reopening adds a second entry, and closing removes none.
  std::vector<std::u16string> expected{u"software", u"software\\maker\\product", u"software\\maker\\product"};
  EXPECT_EQ(win32RegistryOpenedKeys(), expected);
}

TEST_F(Registry, ValuesComeBackAsStoredOrAskForMoreRoom) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Maker\\Product", 0, KEY_READ, &key), ERROR_SUCCESS);
  char16_t buffer[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  DWORD type = 0;
  // Room for "enu" but not for its terminator: the call must ask for 8 bytes and leave the buffer
  // untouched.
  DWORD bytes = 6;
  EXPECT_EQ(RegQueryValueExW(key, u"LangAbbrev", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes),
            ERROR_MORE_DATA);
  EXPECT_EQ(bytes, 8u);
  EXPECT_EQ(buffer[0], u'x');
  // The call overwrites this count with the value's size, so the capacity has to be set again
  // before each query.
  bytes = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, u"LangAbbrev", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(bytes, 8u);
  EXPECT_EQ(std::u16string(buffer), u"enu");
  // The previous value left its own letters here; without the refill the check for a missing
  // terminator would prove nothing.
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  bytes = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, u"Raw", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(buffer[1], u'b');
  EXPECT_EQ(buffer[2], u'x') << "the registry adds no terminator";
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &bytes),
            ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST(RegistryFile, LoadsAtFirstUse) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The threadsafe style starts the test program afresh, so the child's registry is still unread
  // when the variable is set, and the parent's environment does not change. The entry wanted
  // stands between a comment and a malformed line and ends in CR LF; 8 bytes mean that the CR did
  // not become part of "fra".
  EXPECT_EXIT(
      {
        std::string file = ::testing::TempDir() + "velim-registry.txt";
        std::ofstream(file) << "# comment\nHKEY_LOCAL_MACHINE\\Software\\Maker\\Product|LangAbbrev|fra\r\n"
                            << "Add-Ons\\Tessaline|LangAbbrev|de\nbroken line\n";
        setenv("VELIM_REGISTRY", file.c_str(), 1);
        HKEY key = nullptr;
        char16_t value[8] = {};
        DWORD bytes = sizeof value;
        bool ok = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Maker\\Product", 0, KEY_READ, &key) == ERROR_SUCCESS &&
                  RegQueryValueExW(key, u"LangAbbrev", nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &bytes) ==
                      ERROR_SUCCESS &&
                  std::u16string(value) == u"fra" && bytes == 8;
        RegCloseKey(key);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A name that is no regular file gives no keys, and is not waited on: a FIFO without a writer, one that
// holds an entry, a folder.
TEST(RegistryFile, OnlyARegularFileIsRead) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // A valid entry for the very key that is opened below, so reading it from the FIFO would make
  // the open succeed and the test fail.
  const std::string entry = "Software\\Maker\\Product|LangAbbrev|fra\n";
  const struct {
    const char *name;
    bool fifo, written;
  } cases[] = {{"velim-registry-fifo", true, false}, {"velim-registry-written", true, true}, {"", false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fifo ? c.name : "a folder");
    const std::string path = ::testing::TempDir() + c.name;
    if (c.fifo) {
      // The child runs this test again from its start, while the parent's FIFO is still there, and
      // so may a later run after an abort; mkfifo would then fail with EEXIST.
      unlink(path.c_str());
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    }
    EXPECT_EXIT(
        {
          // Ends the child should the registry wait for the FIFO.
          alarm(60);
          setenv("VELIM_REGISTRY", path.c_str(), 1);
          if (c.written) {
            // Opening for both directions does not wait for another process on Linux. The
            // descriptor stays open so that the entry remains in the FIFO; exit code 2 tells a
            // failed preparation from a wrong answer of the registry.
            const int writer = open(path.c_str(), O_RDWR);
            if (writer < 0 || write(writer, entry.data(), entry.size()) != static_cast<ssize_t>(entry.size()))
              std::exit(2);
          }
          HKEY key = nullptr;
          std::exit(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Maker\\Product", 0, KEY_READ, &key) ==
                            ERROR_FILE_NOT_FOUND
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // In the last case the path is the temporary folder itself, which must stay.
    if (c.fifo) unlink(path.c_str());
  }
}

}  // namespace
