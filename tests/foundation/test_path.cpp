/*
 * Checks the path text operations, the wide and ANSI forms a path keeps, and the mutex and atomic
 * counter. The first tests work from tables: a path is built with pathOf() or assign(), changed or
 * queried, and compared through textOf(). The later ones look at what one object keeps between
 * calls, then at a path, a mutex and a counter shared by several threads, which are joined before
 * the result is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "QVAtomic.h"
#include "QVFilePath.h"
#include "QVMutex.h"
#include "QVMutexGuard.h"

using namespace Quovane;

namespace {

// Building a std::string from a null pointer is undefined, so a null text becomes an empty one
// here.
std::string textOf(const QVFilePath &path) { return path.getUtf8() != nullptr ? path.getUtf8() : ""; }

QVFilePath pathOf(const char *text) {
  QVFilePath path;
  path.assign(text);
  return path;
}

}  // namespace

TEST(FilePathAlgebra, AssignJoinsParts) {
  struct Case {
    const char *first, *second, *third, *expected;
  };
  // Separators of either kind at the end of a part give way to one backslash, while the slash that
  // starts /data stays. A null or empty first part still gets the joining backslash, and a null
  // second part ends the join, so the third is not used.
  const Case cases[] = {
      {"C:\\data\\", "tiles/", "a.sid", "C:\\data\\tiles\\a.sid"},
      {"", "b", nullptr, "\\b"},
      {nullptr, "b", nullptr, "\\b"},
      {"a", nullptr, "c", "a"},
      {"a//\\", "b", nullptr, "a\\b"},
      {"/data", "x.sid", nullptr, "/data\\x.sid"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case &c : cases) {
    QVFilePath path;
    path.assign(c.first, c.second, c.third);
    EXPECT_EQ(textOf(path), c.expected) << (c.first ? c.first : "(null)");
  }
}

TEST(FilePathAlgebra, ParentFileNameAndExtension) {
  struct Case {
    const char *text, *parent, *fileName, *extension;
  };
  const Case cases[] = {
      {"C:\\a\\b", "C:\\a", "b", ""},
      {"C:\\a", "C:\\", "a", ""},
      {"C:\\", "C:\\", "C:\\", ""},
      {"\\a", "\\", "a", ""},
      {"\\", "\\", "\\", ""},
      {"a", ".", "a", ""},
      {"a\\", ".", "a\\", ""},
      {"a\\b\\", "a", "b\\", ""},
      {"\\\\server\\share", "\\\\server", "share", ""},
      {"/data/x.sid", "/data", "x.sid", "sid"},
      {"/data", "/", "data", ""},
      {"/", "/", "/", ""},
      {"dir.old\\file", "dir.old", "file", "old\\file"},
      {"x.", ".", "x.", ""},
      {"", ".", "", ""},
  };
  for (const Case &c : cases) {
    const QVFilePath path = pathOf(c.text);
    EXPECT_EQ(textOf(path.getParent()), c.parent) << c.text;
    EXPECT_STREQ(path.getFileName(), c.fileName) << c.text;
    EXPECT_STREQ(path.getExtension(), c.extension) << c.text;
  }
}

TEST(FilePathAlgebra, ExtensionsAreRemovedAndReplaced) {
  struct Case {
    const char *text, *extension, *replaced, *removed;
  };
  // A null extension still leaves the dot, giving x., and a text without a dot gains one.
  const Case cases[] = {
      {"x.tif", "tfw", "x.tfw", "x"}, {"x", "tfw", "x.tfw", "x"},    {"", "tfw", ".tfw", ""},
      {"a.b\\c", "e", "a.e", "a"},    {"x.tif", nullptr, "x.", "x"},
  };
  for (const Case &c : cases) {
    QVFilePath replaced = pathOf(c.text);
    replaced.replaceExtension(c.extension);
    EXPECT_EQ(textOf(replaced), c.replaced) << c.text;
    QVFilePath removed = pathOf(c.text);
    removed.removeExtension();
    EXPECT_EQ(textOf(removed), c.removed) << c.text;
  }
}

TEST(FilePathAlgebra, IsAbsoluteFollowsWindowsForms) {
  struct Case {
    const char *text;
    bool absolute;
  };
  // Forward slashes do not count: C:/ and /abs are not absolute. Neither is a drive without a
  // backslash after it.
  const Case cases[] = {{"\\\\x", true}, {"C:\\", true}, {"z:\\a", true}, {"[:\\", true}, {"/abs", false},
                        {"C:/", false},  {"C:", false},  {"\\a", false},  {"", false},    {"a\\b", false}};
  for (const Case &c : cases) EXPECT_EQ(pathOf(c.text).isAbsolute(), c.absolute) << c.text;
}

TEST(FilePath, ConstructorsConvertAndJoinTheirParts) {
  EXPECT_EQ(textOf(QVFilePath("C:\\d", "e", "f.sid")), "C:\\d\\e\\f.sid");
  EXPECT_EQ(textOf(QVFilePath(u"d\u00e9", u"x")), "d\xc3\xa9\\x");
  const QVFilePath base("/base/");
  EXPECT_EQ(textOf(QVFilePath(base, "a", "b")), "/base\\a\\b");
  EXPECT_EQ(textOf(QVFilePath(base, u"a")), "/base\\a");
  EXPECT_EQ(textOf(QVFilePath(base, QVFilePath("p"), "c")), "/base\\p\\c");
  EXPECT_EQ(textOf(QVFilePath(base, QVFilePath("p"), u"c")), "/base\\p\\c");
  EXPECT_EQ(textOf(QVFilePath(base, QVFilePath("p"), QVFilePath("q"))), "/base\\p\\q");
  const QVFilePath unlocked(base, QVFilePath::Unbound());
  EXPECT_EQ(unlocked, base);
}

TEST(FilePath, ComparesBytesAndTreatsEmptyPathsAsEqual) {
  EXPECT_TRUE(QVFilePath() == QVFilePath(QVFilePath::Unbound()));
  EXPECT_TRUE(QVFilePath() != pathOf("a"));
  EXPECT_TRUE(pathOf("a") != pathOf("A"));
  QVFilePath self = pathOf("same");
  self = self;
  EXPECT_EQ(textOf(self), "same");
}

// Each change of text comes after a form was asked for, so a form kept from the old text would
// show up. Two calls with no change in between answer the same pointer.
TEST(FilePath, CachesFollowEveryChangeOfText) {
  QVFilePath path = pathOf("a.tif");
  EXPECT_EQ(std::u16string(path.getWide()), u"a.tif");
  EXPECT_EQ(path.getWide(), path.getWide());
  path.assign("b\u00e9");
  EXPECT_EQ(std::u16string(path.getWide()), u"b\u00e9");
  EXPECT_STREQ(path.getAnsi(), "b\u00e9");
  path = pathOf("c.tif");
  EXPECT_EQ(std::u16string(path.getWide()), u"c.tif");
  path.replaceExtension("tfw");
  EXPECT_EQ(std::u16string(path.getWide()), u"c.tfw");
  EXPECT_STREQ(path.getAnsi(), "c.tfw");
  path.removeExtension();
  EXPECT_EQ(std::u16string(path.getWide()), u"c");
  EXPECT_EQ(QVFilePath().getWide(), nullptr);
  EXPECT_EQ(QVFilePath().getAnsi(), nullptr);
}

TEST(FilePath, AnsiFormHoldsThreeByteCharacters) {
  // These six characters take ten bytes in UTF-8, as the euro sign needs three, so the room for
  // them cannot be counted in characters.
  EXPECT_STREQ(pathOf("\xe2\x82\xacuro\\\xe2\x82\xac").getAnsi(), "\xe2\x82\xacuro\\\xe2\x82\xac");
}

TEST(FilePath, SharedPathBuildsOneCacheForAllThreads) {
  const QVFilePath shared = pathOf("C:\\shared\\path.sid");
  // Each thread writes only its own slot, so the vector needs no lock. Equal pointers mean that
  // the threads got one and the same wide form.
  std::vector<const char16_t *> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t) threads.emplace_back([&, t] { seen[t] = shared.getWide(); });
  for (std::thread &thread : threads) thread.join();
  for (const char16_t *wide : seen) EXPECT_EQ(wide, seen[0]);
  EXPECT_EQ(std::u16string(seen[0]), u"C:\\shared\\path.sid");
}

TEST(Mutex, GuardIsRecursiveAndSerialises) {
  QVMutex mutex;
  {
    QVMutexGuard outer(&mutex);
    QVMutexGuard inner(&mutex);
  }
  EXPECT_EQ(mutex.tryLock(), QV_STATUS_SUCCESS);
  EXPECT_EQ(mutex.unlock(), QV_STATUS_SUCCESS);
  // This unlock has to fail, which also shows that both guards gave back their locks: a lock left
  // over would let it succeed.
  EXPECT_EQ(mutex.unlock(), QV_STATUS_MUTEX_RELEASE_FAILED);
  QVMutexGuard none(nullptr);

  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100000; ++i) {
        // counter is a plain long, so the mutex alone keeps the 2 x 100000 steps from losing
        // updates.
        QVMutexGuard hold(QVMutex::getGdalMutex());
        ++counter;
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(counter, 200000);
  EXPECT_NE(QVMutex::getGdalMutex(), QVMutex::getPathMutex());
}

TEST(Atomic, StepsAnswerNewValuesAndSumExactly) {
  volatile int32_t counter = 0;
  EXPECT_EQ(atomicIncrement(&counter), 1);
  EXPECT_EQ(atomicDecrement(&counter), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // Eight threads of 10000 steps reach 80000 only if no step is lost.
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) atomicIncrement(&counter);
    });
  }
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(counter, 80000);
}
