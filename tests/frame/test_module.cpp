/*
 * Exercises the Win32 module calls of win32layer.h against real libraries in the test folder. One
 * library is loaded both as data, where only its strings can be read, and as code, where its
 * exports resolve too. Another is opened with dlopen directly, so that the lookup by name meets a
 * module that LoadLibraryW did not load. Failures are checked through the returned value and, in
 * places, the last error, which is read straight after the failing call.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "TestStrings.h"
#include "win32layer.h"

namespace {

const std::u16string enuLibrary = u"" FRAME_TEST_DIR_U "/tcodecenu.dll";

TEST(LoadString, CutsToTheCapacityAndTerminates) {
  HMODULE module = LoadLibraryExW(enuLibrary.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  WCHAR buffer[300];
  const std::u16string whole = TEST_LONG_TEXT;
  struct {
    int capacity;
    int copied;
  } cases[] = {{300, 299}, {256, 255}, {2, 1}, {1, 0}};
  for (const auto &c : cases) {
    // The filler makes a missing terminator show: the string built from the buffer would run on
    // into the # signs. The capacity counts the terminator, so 256 leaves 255 characters and 1
    // leaves an empty string.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(LoadStringW(module, TestStringLong, buffer, c.capacity), c.copied);
    EXPECT_EQ(std::u16string(buffer), whole.substr(0, static_cast<size_t>(c.copied)));
  }
  EXPECT_EQ(LoadStringW(module, TestStringName, buffer, 300), 14);
  EXPECT_EQ(std::u16string(buffer), u"frame test enu");
  // An unknown id must also empty the buffer, which still holds the name read before.
  EXPECT_EQ(LoadStringW(module, 4242, buffer, 300), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(LoadStringW(module, TestStringName, buffer, 0), 0);
  EXPECT_EQ(GetProcAddress(module, "velimResourceStrings"), nullptr) << "a data file has no exports";
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, LoadedAsCodeTheyExport) {
  HMODULE module = LoadLibraryW(enuLibrary.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "velimResourceStrings"), nullptr);
  EXPECT_EQ(GetProcAddress(module, "noSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(module, TestStringName, buffer, 64), 14);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, MissingLibraryIsNotFound) {
  EXPECT_EQ(LoadLibraryW(u"/nonexistent/x.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryExW(u"", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
}

TEST(Modules, HandleOfAnAlreadyLoadedModuleOnly) {
  EXPECT_EQ(GetModuleHandleW(u"Pellwick.dll"), nullptr);
  void *sibling = dlopen(FRAME_TEST_DIR "/Pellwick.dll", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(sibling, nullptr);
  // The folder and the letter case of the name are ignored, and the handle is the very pointer
  // dlopen gave.
  HMODULE found = GetModuleHandleW(u"C:\\Elsewhere\\PELLWICK.DLL");
  EXPECT_EQ(found, sibling);
  dlclose(sibling);
  EXPECT_EQ(GetModuleHandleW(u"Pellwick.dll"), nullptr) << "the lookup must not keep the module loaded";
}

TEST(Modules, FileNameOfTheModuleHoldingAnAddress) {
  HMODULE module = LoadLibraryW(enuLibrary.c_str());
  ASSERT_NE(module, nullptr);
  void *table = reinterpret_cast<void *>(GetProcAddress(module, "velimResourceStrings"));
  HMODULE holder = nullptr;
  // The address of an export leads back to its module. With the reference count unchanged, the
  // single FreeLibrary below still balances the load.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 static_cast<LPCWSTR>(table), &holder));
  EXPECT_EQ(holder, module);
  WCHAR name[520];
  DWORD length = GetModuleFileNameW(holder, name, 520);
  EXPECT_EQ(std::u16string(name), enuLibrary);
  EXPECT_EQ(length, enuLibrary.size());
  WCHAR small[5];
  // A name that does not fit is cut and terminated: 5 units hold 4 characters, yet the answer is
  // the capacity, 5, not the length copied.
  EXPECT_EQ(GetModuleFileNameW(holder, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(small), enuLibrary.substr(0, 4));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_GT(GetModuleFileNameW(nullptr, name, 520), 0u);
}

}  // namespace
