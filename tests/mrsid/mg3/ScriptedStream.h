// A kit stream over bytes in memory whose reads, seeks and tells fail, and which holds holes, where a test
// says, and that counts what is done to it. Seeks past the end succeed, as a file stream's do.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "QVIOStreamInf.h"

namespace mg3test {

class ScriptedStream : public Quovane::QVIOStreamInf {
 public:
  explicit ScriptedStream(std::vector<uint8_t> bytes, bool startOpen = true)
      : data_(std::make_shared<std::vector<uint8_t>>(std::move(bytes))), open_(startOpen) {}

  // The script. A read that would deliver any byte of a failing range delivers only the bytes before it.
  std::vector<std::pair<int64_t, int64_t>> failReads;
  std::set<int64_t> failTellAt;                    // tell answers -1 while the stream stands there
  std::set<int64_t> failSeekTo;                    // a seek to that target fails and leaves the position
  std::vector<std::pair<int64_t, int64_t>> holes;  // ranges that skipHole passes over
  Quovane::QVStatusCode errorStatus = Quovane::QV_STATUS_SUCCESS;  // a file stream's status after a failed ftell

  // What happened.
  int reads = 0, opens = 0, closes = 0, clones = 0;

  bool isAtEnd() override { return atEnd_; }
  bool isOpen() override { return open_; }
  Quovane::QVStatusCode open() override {
    ++opens;
    open_ = true;
    position_ = 0;
    atEnd_ = false;
    return Quovane::QV_STATUS_SUCCESS;
  }
  Quovane::QVStatusCode close() override {
    ++closes;
    open_ = false;
    return Quovane::QV_STATUS_SUCCESS;
  }
  uint32_t read(void *buffer, uint32_t count) override {
    ++reads;
    if (!open_) return 0;
    const int64_t size = static_cast<int64_t>(data_->size());
    int64_t end = std::min<int64_t>(position_ + count, size);
    for (const auto &range : failReads)
      if (range.first < end && range.second > position_) end = std::max(position_, std::min(end, range.first));
    const int64_t n = std::max<int64_t>(0, end - position_);
    if (n > 0) std::memcpy(buffer, data_->data() + position_, static_cast<size_t>(n));
    position_ += n;
    atEnd_ = n < count;
    return static_cast<uint32_t>(n);
  }
  uint32_t write(const void *data, uint32_t count) override {
    if (!open_) return 0;
    const size_t end = static_cast<size_t>(position_) + count;
    if (data_->size() < end) data_->resize(end);
    std::memcpy(data_->data() + position_, data, count);
    position_ = static_cast<int64_t>(end);
    return count;
  }
  Quovane::QVStatusCode seek(int64_t offset, Quovane::QVIOSeekOrigin origin) override {
    const int64_t base = origin == Quovane::QV_SEEK_FROM_START     ? 0
                         : origin == Quovane::QV_SEEK_FROM_CURRENT ? position_
                                                                   : static_cast<int64_t>(data_->size());
    const int64_t target = base + offset;
    if (!open_ || target < 0 || failSeekTo.count(target)) return Quovane::QV_STATUS_FAILURE;
    position_ = target;
    atEnd_ = false;
    return Quovane::QV_STATUS_SUCCESS;
  }
  int64_t tell() override { return (!open_ || failTellAt.count(position_)) ? -1 : position_; }
  Quovane::QVIOStreamInf *clone() override {
    ++clones;
    ScriptedStream *copy = new ScriptedStream({}, false);
    copy->data_ = data_;
    return copy;
  }
  Quovane::QVStatusCode getErrorStatus() override { return errorStatus; }
  const char *getStreamId() override { return "scripted:"; }
  int64_t skipHole(int64_t position) override {
    for (const auto &hole : holes)
      if (position >= hole.first && position < hole.second) return hole.second;
    return position;
  }

  const std::vector<uint8_t> &bytes() const { return *data_; }

 private:
  std::shared_ptr<std::vector<uint8_t>> data_;
  bool open_;
  bool atEnd_ = false;
  int64_t position_ = 0;
};

}  // namespace mg3test
