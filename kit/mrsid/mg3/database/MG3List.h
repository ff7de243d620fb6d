// The kit's list: a doubly linked list held through one heap-allocated body, elements stored by value.
// A list of pointers never deletes what its elements point to.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <new>

#include "QVUtilException.h"

namespace Quovane {

template <typename T>
class MG3List {
 public:
  typedef typename std::list<T>::iterator MG3ListIterator;
  typedef typename std::list<T>::const_iterator MG3ListConstIterator;

  // Throws QVUtilException with QV_STATUS_OUT_OF_MEMORY when the body cannot be allocated.
  MG3List() : body_(new (std::nothrow) std::list<T>) {
    if (!body_) throw QVUtilException(QV_STATUS_OUT_OF_MEMORY);
  }
  MG3List(const MG3List &) = delete;
  MG3List &operator=(const MG3List &) = delete;

  // False when the node cannot be allocated.
  bool append(const T &value) {
    try {
      body_->push_back(value);
      return true;
    } catch (const std::bad_alloc &) {
      return false;
    }
  }
  size_t count() const { return body_->size(); }
  MG3ListIterator begin() { return body_->begin(); }
  MG3ListIterator end() { return body_->end(); }
  MG3ListConstIterator begin() const { return body_->begin(); }
  MG3ListConstIterator end() const { return body_->end(); }
  // Answers the element after the erased one.
  MG3ListIterator erase(MG3ListIterator at) { return body_->erase(at); }

 private:
  std::unique_ptr<std::list<T>> body_;
};

}  // namespace Quovane
