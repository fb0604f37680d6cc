// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Loads each shared library the way a program's loader would, by file name,
// and finds every export by its name; the keys work through them.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Opens each cipher library at run time, looks up its exports by name, then sets a key and takes
// one block through encryption and back. Library owns the handle and closes it at the end of the
// test, so pointers from Find are usable only while it lives.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};
using Library = std::unique_ptr<void, LibraryCloser>;

Library Open(const char* file) {
    // RTLD_NOW resolves undefined functions during the load, so a missing dependency fails here
    // and not at a later call.
    Library library(dlopen(file, RTLD_NOW | RTLD_LOCAL));
    // EXPECT lets the function return a null handle; the caller's ASSERT then ends the test.
    EXPECT_TRUE(library) << dlerror();
    return library;
}

template <class Function>
Function* Find(void* library, const char* name) {
    // The cast cannot check the signature. If an export's parameters change, the type written at
    // the call of Find must be changed by hand.
    return reinterpret_cast<Function*>(dlsym(library, name));
}

TEST(CipherExports, ZoltExportsEveryFunctionByName) {
    const Library library = Open(ZOLT_LIBRARY_FILE);
    ASSERT_TRUE(library);
    for (const char* name : {"ZOLT_ENCRYPT", "ZOLT_DECRYPT", "ZOLT_ENCRYPTCFB", "ZOLT_DECRYPTCFB", "ZOLT_INITSBOXES"}) {
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    }
    auto* init = Find<void(const char*)>(library.get(), "ZOLT_INITSBOXES");
    auto* encrypt = Find<void(const std::uint8_t*, std::uint8_t*)>(library.get(), "ZOLT_ENCRYPT");
    auto* decrypt = Find<void(const std::uint8_t*, std::uint8_t*)>(library.get(), "ZOLT_DECRYPT");
    ASSERT_TRUE(init && encrypt && decrypt);
    init("passphrase");
    const std::array<std::uint8_t, 16> plain{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto block = plain;
    // Input and output are the same buffer, so this also covers in-place use.
    encrypt(block.data(), block.data());
    EXPECT_NE(block, plain);
    decrypt(block.data(), block.data());
    EXPECT_EQ(block, plain);
}

TEST(CipherExports, TrellExportsEveryFunctionByName) {
    const Library library = Open(TRELL_LIBRARY_FILE);
    ASSERT_TRUE(library);
    for (const char* name : {"SET_TRELL_KEY", "TRELL_ENCRYPT_BLOCK", "TRELL_DECRYPT_BLOCK", "TRELL_DONE"}) {
        EXPECT_NE(dlsym(library.get(), name), nullptr) << name;
    }
    auto* setKey =
        Find<int(const std::uint8_t*, std::uint16_t, std::uint16_t, std::int16_t)>(library.get(), "SET_TRELL_KEY");
    auto* encrypt = Find<void(const std::uint8_t*, std::uint8_t*)>(library.get(), "TRELL_ENCRYPT_BLOCK");
    auto* decrypt = Find<void(const std::uint8_t*, std::uint8_t*)>(library.get(), "TRELL_DECRYPT_BLOCK");
    auto* done = Find<void()>(library.get(), "TRELL_DONE");
    ASSERT_TRUE(setKey && encrypt && decrypt && done);
    const std::array<std::uint8_t, 16> key{};
    // The key has 16 bytes and the cipher runs 15 rounds; the call answers 1 on success.
    ASSERT_EQ(setKey(key.data(), 16, 15, 1), 1);
    const std::array<std::uint8_t, 16> plain{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    auto block = plain;
    encrypt(block.data(), block.data());
    EXPECT_NE(block, plain);
    decrypt(block.data(), block.data());
    EXPECT_EQ(block, plain);
    // Must run before the library is closed at the end of the scope.
    done();
}

} // namespace
