// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "protect/block_chaining.h"

#include "platform/secure_memory.h"
#include "protect/key_material.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vk {

namespace {

// target[i] ^= source[i], eight bytes at a time: blocks are 8 or 16 bytes long.
inline void XorBytes(std::uint8_t* target, const std::uint8_t* source, std::size_t count) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t t;
        std::uint64_t s;
        std::memcpy(&t, target + i, 8);
        std::memcpy(&s, source + i, 8);
        t ^= s;
        std::memcpy(target + i, &t, 8);
    }
    for (; i < count; ++i) {
        target[i] ^= source[i];
    }
}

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
    if (mode == MODE_ECB) {
        keys.encryptBlocks(buffer, length - length % b); // no chaining: all blocks in one call
        return;
    }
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
            XorBytes(W, R, b);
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
            XorBytes(W, T, b);
            break;
        case MODE_CFB:
            std::memcpy(T, W, b);
            std::memcpy(W, offset == 0 ? iv : block - b, b);
            keys.encryptBlock(W);
            XorBytes(W, T, b);
            break;
        case MODE_PCBC:
            std::memcpy(T, W, b);
            XorBytes(W, R, b);
            if (offset != 0) {
                XorBytes(W, P, b);
            }
            std::memcpy(P, T, b);
            keys.encryptBlock(W);
            std::memcpy(R, W, b);
            break;
        }
        std::memcpy(block, W, b);
    }
}

// ECB, CBC and PCBC decrypt every block on its own before the chaining combines
// neighbours: a run of blocks goes to the cipher in one call, beside a copy of its
// ciphertext for the chaining. Same result as block by block.
void DecryptInRuns(const KeyMaterial& keys, std::uint8_t* buffer, std::size_t length) {
    const std::size_t b = keys.blockSize();
    const ChainMode mode = keys.mode();
    const std::size_t whole = length - length % b;
    if (mode == MODE_ECB) {
        keys.decryptBlocks(buffer, whole);
        return;
    }
    constexpr std::size_t kRun = 4096; // a multiple of every block size
    std::array<std::uint8_t, kRun> ciphertext{};
    std::array<std::uint8_t, 16> chain{};     // R, the ciphertext before
    std::array<std::uint8_t, 16> plaintext{}; // P, the plaintext before (PCBC)
    WipeOnExit wipePlaintext(plaintext);
    std::memcpy(chain.data(), keys.initialVector().data(), b);
    for (std::size_t start = 0; start < whole; start += kRun) {
        const std::size_t n = std::min(kRun, whole - start);
        std::uint8_t* run = buffer + start;
        std::memcpy(ciphertext.data(), run, n);
        keys.decryptBlocks(run, n);
        for (std::size_t at = 0; at < n; at += b) {
            std::uint8_t* block = run + at;
            XorBytes(block, chain.data(), b);
            std::memcpy(chain.data(), ciphertext.data() + at, b);
            if (mode == MODE_PCBC) {
                if (start + at != 0) {
                    XorBytes(block, plaintext.data(), b);
                }
                std::memcpy(plaintext.data(), block, b);
            }
        }
    }
}

void Decrypt(const KeyMaterial& keys, std::uint8_t* buffer, std::size_t length) {
    const std::size_t b = keys.blockSize();
    const ChainMode mode = keys.mode();
    if (mode == MODE_ECB || mode == MODE_CBC || mode == MODE_PCBC) {
        DecryptInRuns(keys, buffer, length);
        return;
    }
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
        // What is left are the feedback modes, which run the cipher forwards.
        if (mode == MODE_OFB) {
            std::memcpy(T, W, b);
            std::memcpy(W, offset == 0 ? iv : P, b);
            keys.encryptBlock(W);
            std::memcpy(P, W, b);
            XorBytes(W, T, b);
        } else { // MODE_CFB
            std::memcpy(T, W, b);
            std::memcpy(W, offset == 0 ? iv : P, b);
            std::memcpy(P, block, b);
            keys.encryptBlock(W);
            XorBytes(W, T, b);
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
    XorBytes(target, source, count);
}

} // namespace vk
