// Counted-reference holder: taking an object adds a reference, dropping or replacing it releases it.
#pragma once

namespace Quovane {

template <class T>
class QVIRef {
public:
    QVIRef() = default;
    // Takes a reference of its own.
    explicit QVIRef(T* object) : m_object(object)
    {
        if (m_object)
            m_object->addReference();
    }
    QVIRef(const QVIRef& other) : QVIRef(other.m_object) {}
    QVIRef(QVIRef&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~QVIRef() { reset(); }
    QVIRef& operator=(const QVIRef& other)
    {
        set(other.m_object);
        return *this;
    }
    QVIRef& operator=(QVIRef&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }

    // Holds object with a new reference of its own.
    void set(T* object)
    {
        if (object)
            object->addReference();
        reset();
        m_object = object;
    }
    // Holds object, taking over the reference the caller owns (a factory's count of 1).
    void adopt(T* object)
    {
        reset();
        m_object = object;
    }
    void reset()
    {
        T* object = m_object;
        m_object = nullptr;
        if (object)
            object->release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

}  // namespace Quovane
