#pragma once

#include <glib-object.h>

#include <utility>

namespace dorvane::mime {

// GMime keeps global tables, set up once per process before its first use.
void InitializeGMime();

// Holds one reference to a GObject and gives it up when it goes.
template <typename Object>
class Ref {
  public:
    Ref() = default;
    explicit Ref(Object* object) : object_(object) {}
    ~Ref() {
        if (object_ != nullptr) g_object_unref(object_);
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    Object* get() const { return object_; }

  private:
    Object* object_ = nullptr;
};

}  // namespace dorvane::mime
