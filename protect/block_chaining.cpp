// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/block_chaining.h"

#include "platform/secure_memory.h"
#include "protect/key_material.h"

#include <array>
#include <cstring>

namespace vk {

namespace {

// The four working registers of one call, wiped when it ends: they hold
// plaintext and keystream.
struct Registers {
    std::array<std::uint8_t, 16> work{};     // W
    std::array<std::uint8_t, 16> saved{};    // T, this step's input block
    std::array<std::uint8_t, 16> chain{};    // R, previous ciphertext (CBC, PCBC)
    std::array<std::uint8_t, 16> feedback{}; // P, keystream (OFB), ciphertext (CFB), plaintext (PCBC)
};

void Encrypt(const KeyMaterial& keys, std::uint8_t* buffer, std::size_t length) {
    const std::size_t b = keys.blockSize();
    const ChainMode mode = keys.mode();
    const std::uint8_t* iv = keys.initialVector().data();
    Registers r;
    WipeOnExit wipe(r);
    std::uint8_t* W = r.work.data();
    std::uint8_t* T = r.saved.data();
    std::uint8_t* R = r.chain.data();
    std::uint8_t* P = r.feedback.data();
    std::memcpy(R, iv, b);

    for (std::size_t offset = 0; offset + b <= length; offset += b) {
        std::uint8_t* block = buffer + offset;
        std::memcpy(W, block, b);
        switch (mode) {
        case MODE_CBC:
            XorBlock(W, R, b);
            keys.encryptBlock(W);
            std::memcpy(R, W, b);
            break;
        case MODE_ECB:
            keys.encryptBlock(W);
            break;
        case MODE_OFB:
            std::memcpy(T, W, b);
            std::memcpy(W, offset == 0 ? iv : P, b);
            keys.encryptBlock(W);
            std::memcpy(P, W, b);
            XorBlock(W, T, b);
            break;
        case MODE_CFB:
            std::memcpy(T, W, b);
            std::memcpy(W, offset == 0 ? iv : block - b, b);
            keys.encryptBlock(W);
            XorBlock(W, T, b);
            break;
        case MODE_PCBC:
            std::memcpy(T, W, b);
            XorBlock(W, R, b);
            if (offset != 0) {
                XorBlock(W, P, b);
            }
            std::memcpy(P, T, b);
            keys.encryptBlock(W);
            std::memcpy(R, W, b);
            break;
        }
        std::memcpy(block, W, b);
    }
}

void Decrypt(const KeyMaterial& keys, std::uint8_t* buffer, std::size_t length) {
    const std::size_t b = keys.blockSize();
    const ChainMode mode = keys.mode();
    const std::uint8_t* iv = keys.initialVector().data();
    Registers r;
    WipeOnExit wipe(r);
    std::uint8_t* W = r.work.data();
    std::uint8_t* T = r.saved.data();
    std::uint8_t* R = r.chain.data();
    std::uint8_t* P = r.feedback.data();
    std::memcpy(R, iv, b);

    for (std::size_t offset = 0; offset + b <= length; offset += b) {
        std::uint8_t* block = buffer + offset;
        std::memcpy(W, block, b);
        switch (mode) {
        case MODE_CBC:
            std::memcpy(T, W, b);
            keys.decryptBlock(W);
            XorBlock(W, R, b);
            std::memcpy(R, T, b);
            break;
        case MODE_ECB:
            keys.decryptBlock(W);
            break;
        case MODE_OFB:
            std::memcpy(T, W, b);
            std::memcpy(W, offset == 0 ? iv : P, b);
            keys.encryptBlock(W);
            std::memcpy(P, W, b);
            XorBlock(W, T, b);
            break;
        case MODE_CFB:
            std::memcpy(T, W, b);
            std::memcpy(W, offset == 0 ? iv : P, b);
            std::memcpy(P, block, b);
            keys.encryptBlock(W);
            XorBlock(W, T, b);
            break;
        case MODE_PCBC:
            std::memcpy(T, W, b);
            keys.decryptBlock(W);
            XorBlock(W, R, b);
            std::memcpy(R, T, b);
            if (offset != 0) {
                XorBlock(W, P, b);
            }
            std::memcpy(P, W, b);
            break;
        }
        std::memcpy(block, W, b);
    }
}

} // namespace

void EncryptBuffer(const KeyMaterial& keys, std::span<std::uint8_t> buffer) {
    if (keys.encryptionActive() && !buffer.empty()) {
        Encrypt(keys, buffer.data(), buffer.size());
        WipeStackAndRegisters(); // the cipher's frames held schedule and blocks
    }
}

void DecryptBuffer(const KeyMaterial& keys, std::span<std::uint8_t> buffer) {
    if (keys.encryptionActive() && !buffer.empty()) {
        Decrypt(keys, buffer.data(), buffer.size());
        WipeStackAndRegisters(); // the cipher's frames held schedule and blocks
    }
}

void XorBlock(std::uint8_t* target, const std::uint8_t* source, std::size_t count) noexcept {
    for (std::size_t i = 0; i < count; ++i) {
        target[i] ^= source[i];
    }
}

} // namespace vk
