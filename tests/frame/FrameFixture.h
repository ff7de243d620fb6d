// Loads a fresh copy of the frame's test deliverable from a folder of its own, beside the resource
// libraries a test chooses, and reaches its exports as the host and the tests do.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "velimcore/ImageFormatCodec.h"
#include "win32_testhooks.h"
#include "win32layer.h"

class FrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char folderTemplate[] = "/tmp/vfXXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    folder = folderTemplate;
    std::filesystem::copy_file(std::string(FRAME_TEST_DIR) + "/tcodec.so", folder + "/tcodec.so");
  }

  void TearDown() override {
    if (deliverable) dlclose(deliverable);
    if (sibling) dlclose(sibling);
    std::filesystem::remove_all(folder);
  }

  // Puts the test resource library of `language` beside the deliverable.
  void addLibrary(const std::string &language) {
    std::filesystem::copy_file(std::string(FRAME_TEST_DIR) + "/tcodec" + language + ".dll", libraryPath(language));
  }
  void removeLibrary(const std::string &language) { std::filesystem::remove(libraryPath(language)); }
  std::string libraryPath(const std::string &language) const { return folder + "/tcodec" + language + ".dll"; }

  void loadSibling() {
    sibling = dlopen(FRAME_TEST_DIR "/Pellwick.dll", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(sibling, nullptr) << dlerror();
  }

  void loadDeliverable() {
    deliverable = dlopen((folder + "/tcodec.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(deliverable, nullptr) << dlerror();
    win32RegistryReset();
  }

  template <typename F>
  F symbol(const char *name) {
    auto address = reinterpret_cast<F>(dlsym(deliverable, name));
    EXPECT_NE(address, nullptr) << name;
    return address;
  }

  // The platform layer is one shared library, so the deliverable reads the store the test fills.
  void setRegistryValue(const std::u16string &key, DWORD type, const std::vector<BYTE> &data) {
    win32RegistrySetValue(key.c_str(), u"LangAbbrev", type, data.data(), static_cast<DWORD>(data.size()));
  }

  std::vector<std::u16string> openedKeys() { return win32RegistryOpenedKeys(); }

  // The deliverable's exports under this platform's names for them.
  std::unique_ptr<Velim::ImageFormatCodec> newCodec() {
    return std::unique_ptr<Velim::ImageFormatCodec>(symbol<Velim::ImageFormatCodec *(*)()>("_Z14newFormatCodecv")());
  }
  std::u16string resourceName() {
    WCHAR *name = symbol<WCHAR *(*)()>("_Z18getResourceDLLNamev")();
    if (name == nullptr) return std::u16string();
    std::u16string text(name);
    delete[] name;
    return text;
  }

  static bool isLoaded(const std::string &path) {
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
  }

  std::string folder;
  void *deliverable = nullptr;
  void *sibling = nullptr;
};
