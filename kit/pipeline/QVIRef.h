// Counted-reference holder: taking an object adds a reference, dropping or replacing it releases it.
#pragma once

namespace Quovane {

template <class T>
class QVIRef {
 public:
  QVIRef() = default;
  // Takes a reference of its own.
  explicit QVIRef(T *object) : object_(object) {
    if (object_) object_->addReference();
  }
  QVIRef(const QVIRef &other) : QVIRef(other.object_) {}
  QVIRef(QVIRef &&other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  ~QVIRef() { reset(); }
  QVIRef &operator=(const QVIRef &other) {
    set(other.object_);
    return *this;
  }
  QVIRef &operator=(QVIRef &&other) noexcept {
    if (this != &other) {
      reset();
      object_ = other.object_;
      other.object_ = nullptr;
    }
    return *this;
  }

  // Holds object with a new reference of its own.
  void set(T *object) {
    if (object) object->addReference();
    reset();
    object_ = object;
  }
  // Holds object, taking over the reference the caller owns (a factory's count of 1).
  void adopt(T *object) {
    reset();
    object_ = object;
  }
  // Hands the held reference to the caller and holds nothing.
  T *detach() {
    T *object = object_;
    object_ = nullptr;
    return object;
  }
  void reset() {
    T *object = object_;
    object_ = nullptr;
    if (object) object->release();
  }

  T *get() const { return object_; }
  T *operator->() const { return object_; }
  T &operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T *object_ = nullptr;
};

}  // namespace Quovane
