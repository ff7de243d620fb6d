/*
 * Checks how failures travel: as 32-bit codes, as an exception that carries a code, through the
 * guard that turns exceptions into codes, and through a process-wide store of records that explain
 * a code. A record is opened by begin, filled by pushes and committed by end; popStatus then
 * enters it and typed pops take its values in the order pushed. The store must be initialised
 * first and terminated afterwards, which the fixture sees to.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "QVFilePath.h"
#include "QVGuarded.h"
#include "QVStatus.h"
#include "QVStatusData.h"
#include "QVUtilException.h"

using namespace Quovane;

static_assert(sizeof(QVStatusCode) == 4, "status codes travel as 32-bit values");
static_assert(QV_STATUS_STATUS_DATA_UNAVAILABLE == 3070 && QV_STATUS_FILE_OPEN_FAILED == 50613 &&
                  QV_STATUS_MG2_SUBBAND_REGION == 8008 && QV_STATUS_STREAM_OUT_OF_MEMORY == 145013,
              "codes quoted by other parts keep their numbers");

// Comparing with the literal 8 instead of the constant also pins the number behind the name.
TEST(UtilException, CarriesItsCodeThroughCopyAndThrow) {
  QVUtilException original(QV_STATUS_OUT_OF_MEMORY);
  QVUtilException copy(original);
  EXPECT_EQ(original.getStatus(), 8u);
  EXPECT_EQ(copy.getStatus(), 8u);
  try {
    throw copy;
  } catch (const QVUtilException &caught) {
    EXPECT_EQ(caught.getStatus(), 8u);
  }
}

// What an entry's guard answers for its body: the body's own status, the status a kit exception carries,
// the entry's out-of-memory status for an allocation that failed and for that alone, and its fault
// status (the kit's generic one unless the entry names its own) for any other exception of the runtime.
TEST(Guard, AnswersMemoryOnlyForAFailedAllocation) {
  // The bodies are lambdas without captures, which convert to the plain function pointer stored
  // here.
  const struct {
    const char *name;
    QVStatusCode (*body)();
    QVStatusCode expected;
  } cases[] = {
      {"success", []() -> QVStatusCode { return QV_STATUS_SUCCESS; }, QV_STATUS_SUCCESS},
      {"a status", []() -> QVStatusCode { return QV_STATUS_MG3_BAD_REQUEST; }, QV_STATUS_MG3_BAD_REQUEST},
      {"a kit exception", []() -> QVStatusCode { throw QVUtilException(QV_STATUS_MG2_BLOCK_MARKER); },
       QV_STATUS_MG2_BLOCK_MARKER},
      {"a failed allocation", []() -> QVStatusCode { throw std::bad_alloc(); }, QV_STATUS_MG3_OUT_OF_MEMORY},
      {"a container beyond its size",
       []() -> QVStatusCode {
         std::vector<char> bytes;
         // Asking for more than max_size throws std::length_error before any allocation is tried,
         // so it must not be answered as out of memory.
         bytes.reserve(bytes.max_size() + 1);
         return QV_STATUS_SUCCESS;
       },
       QV_STATUS_RUNTIME_EXCEPTION},
      {"an index out of range", []() -> QVStatusCode { return std::vector<QVStatusCode>().at(1); },
       QV_STATUS_RUNTIME_EXCEPTION},
      {"a thread that cannot start",
       []() -> QVStatusCode {
         // std::thread throws this type when no thread can be started; throwing it by hand avoids
         // having to exhaust the system.
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       },
       QV_STATUS_RUNTIME_EXCEPTION},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, c.body), c.expected) << c.name;
    // The second overload takes the entry's own fault status. That replaces only the generic
    // runtime answer; the other expectations stay as they are.
    const QVStatusCode own =
        c.expected == QV_STATUS_RUNTIME_EXCEPTION ? QV_STATUS_MG2_UNEXPECTED_EXCEPTION : c.expected;
    EXPECT_EQ(qvGuarded(QV_STATUS_MG3_OUT_OF_MEMORY, QV_STATUS_MG2_UNEXPECTED_EXCEPTION, c.body), own) << c.name;
  }
}

// The store is process-wide; each test leaves it absent as the system does.
class StatusData : public ::testing::Test {
 protected:
  // The result is ignored on purpose: a test may have terminated the store already, and a second
  // call then answers unavailable.
  void TearDown() override { QVStatusData::terminate(); }
};

TEST_F(StatusData, AbsentStoreIgnoresPushesAndAnswersUnavailable) {
  ASSERT_FALSE(QVStatusData::isInitialized());
  QVStatusData::begin(QV_STATUS_FILE_OPEN_FAILED);
  QVStatusData::pushFilePath(QVFilePath("C:\\img\\a.sid"));
  QVStatusData::pushUint32(5);
  QVStatusData::end();
  QVStatusCode status = 0;
  QVFilePath path;
  EXPECT_EQ(QVStatusData::popStatus(status), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  EXPECT_EQ(QVStatusData::popFilePath(path), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  EXPECT_EQ(QVStatusData::discardCommitted(), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  EXPECT_EQ(QVStatusData::discardReading(), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  EXPECT_EQ(QVStatusData::terminate(), QV_STATUS_STATUS_DATA_UNAVAILABLE);
}

TEST_F(StatusData, RecordsComeOutInOrderAndByType) {
  ASSERT_EQ(QVStatusData::initialize(), QV_STATUS_SUCCESS);
  // A second initialise is refused while the store exists, so there is one owner at a time.
  EXPECT_EQ(QVStatusData::initialize(), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  QVStatusCode status = 0;
  EXPECT_EQ(QVStatusData::popStatus(status), QV_STATUS_STATUS_DATA_UNAVAILABLE);

  const QVFilePath file("C:\\img\\a.sid");
  QVStatusData::begin(QV_STATUS_FAILURE);
  QVStatusData::pushInt32(-1);
  // Beginning again without end drops the unfinished record with its -1. Only the second record is
  // committed, which the pops below confirm.
  QVStatusData::begin(QV_STATUS_FILE_OPEN_FAILED);
  QVStatusData::pushFilePath(file);
  QVStatusData::pushDouble(1.5);
  QVStatusData::pushString("why");
  QVStatusData::pushString(nullptr);
  QVStatusData::end();

  ASSERT_EQ(QVStatusData::popStatus(status), QV_STATUS_SUCCESS);
  EXPECT_EQ(status, QV_STATUS_FILE_OPEN_FAILED);
  double number = 0;
  // Asking for the wrong type leaves the value in place: the file path is still the next one to
  // come out.
  EXPECT_EQ(QVStatusData::popDouble(number), QV_STATUS_STATUS_DATA_TYPE_MISMATCH);
  QVFilePath path;
  EXPECT_EQ(QVStatusData::popFilePath(path), QV_STATUS_SUCCESS);
  EXPECT_EQ(path, file);
  EXPECT_EQ(QVStatusData::popDouble(number), QV_STATUS_SUCCESS);
  EXPECT_EQ(number, 1.5);
  char *text = nullptr;
  ASSERT_EQ(QVStatusData::popString(text), QV_STATUS_SUCCESS);
  EXPECT_STREQ(text, "why");
  // popString hands over an array made with new[], which the caller has to delete.
  delete[] text;
  // A null string is stored as null, not as an empty text, and overwrites the stale pointer in
  // text.
  EXPECT_EQ(QVStatusData::popString(text), QV_STATUS_SUCCESS);
  EXPECT_EQ(text, nullptr);
  int32_t whole = 0;
  // Running out of values inside a record gives the same answer as having no record at all.
  EXPECT_EQ(QVStatusData::popInt32(whole), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  EXPECT_EQ(QVStatusData::popStatus(status), QV_STATUS_STATUS_DATA_UNAVAILABLE);

  QVStatusData::begin(QV_STATUS_FAILURE);
  QVStatusData::pushUint32(7);
  QVStatusData::end();
  EXPECT_EQ(QVStatusData::discardCommitted(), QV_STATUS_SUCCESS);
  EXPECT_EQ(QVStatusData::popStatus(status), QV_STATUS_STATUS_DATA_UNAVAILABLE);
  QVStatusData::begin(QV_STATUS_FAILURE);
  QVStatusData::pushUint32(7);
  QVStatusData::end();
  // Leaves one committed and one unfinished record behind, so terminate has both kinds to drop.
  QVStatusData::begin(QV_STATUS_OUT_OF_MEMORY);
  EXPECT_EQ(QVStatusData::terminate(), QV_STATUS_SUCCESS);
  EXPECT_FALSE(QVStatusData::isInitialized());
}
