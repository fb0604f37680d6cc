// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/crosscheck/reference_protection.h"

#include "platform/secure_memory.h"

#include <gcrypt.h>

#include <cstring>
#include <stdexcept>

namespace vk::crosscheck {
namespace {

// Turns a passphrase into keys with a chain of MD5 digests, keys one block cipher and runs whole
// buffers through it in a choice of chaining modes. ReferenceCipher derives the keys first, then
// builds the engine its algorithm needs; encrypt and decrypt handle one block, and the buffer
// methods carry the chaining state around them. ZOLT differs in taking the passphrase itself.
// libgcrypt must be initialised before use, so Md5 and CipherHandle both call EnsureGcrypt, which
// does nothing once set-up is finished.
void EnsureGcrypt() {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
}

// Owns one libgcrypt handle; copying is barred because two owners would close it twice. The handle
// is in ECB mode, so it adds no chaining of its own and leaves that to the buffer methods.
struct CipherHandle {
    gcry_cipher_hd_t handle = nullptr;
    CipherHandle(int algorithm, const std::uint8_t* key, std::size_t keyLength) {
        EnsureGcrypt();
        if (gcry_cipher_open(&handle, algorithm, GCRY_CIPHER_MODE_ECB, 0) != 0) {
            throw std::runtime_error("gcry_cipher_open");
        }
        // Digest bytes can happen to form a weak DES key. With this flag libgcrypt still sets such
        // a key while reporting GPG_ERR_WEAK_KEY, so that code is let through below and other
        // errors throw.
        gcry_cipher_ctl(handle, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
        const gcry_error_t err = gcry_cipher_setkey(handle, key, keyLength);
        if (err != 0 && gcry_err_code(err) != GPG_ERR_WEAK_KEY) {
            throw std::runtime_error("gcry_cipher_setkey");
        }
    }
    ~CipherHandle() { gcry_cipher_close(handle); }
    CipherHandle(const CipherHandle&) = delete;
    CipherHandle& operator=(const CipherHandle&) = delete;

    // A null input of length 0 makes libgcrypt work in place. The 8 is the block size of both DES
    // and IDEA.
    void encrypt(std::uint8_t* block) const { gcry_cipher_encrypt(handle, block, 8, nullptr, 0); }
    void decrypt(std::uint8_t* block) const { gcry_cipher_decrypt(handle, block, 8, nullptr, 0); }
};

void Xor(std::uint8_t* target, const std::uint8_t* source, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        target[i] ^= source[i];
    }
}

} // namespace

struct ReferenceCipher::Gcrypt {
    std::unique_ptr<CipherHandle> first;  // IDEA, DES, or the outer 3DES key
    std::unique_ptr<CipherHandle> second; // the inner 3DES key
};

Block16 Md5(std::span<const std::uint8_t> data) {
    EnsureGcrypt();
    Block16 out{};
    gcry_md_hash_buffer(GCRY_MD_MD5, out.data(), data.data(), data.size());
    return out;
}

// Each digest hashes the one before it, so their order is fixed. D2 becomes the initial vector and
// is left out of trellKey.
ReferenceKeys ReferenceDeriveKeys(std::string_view passphrase) {
    ReferenceKeys k;
    k.d1 = Md5({reinterpret_cast<const std::uint8_t*>(passphrase.data()), passphrase.size()});
    k.d2 = Md5(k.d1);
    k.d3 = Md5(k.d2);
    k.d4 = Md5(k.d3);
    k.d5 = Md5(k.d4);
    k.positionSeed = Md5(k.d5);
    k.initialVector = k.d2;
    std::memcpy(k.trellKey.data(), k.d1.data(), 16);
    std::memcpy(k.trellKey.data() + 16, k.d3.data(), 16);
    std::memcpy(k.trellKey.data() + 32, k.d4.data(), 16);
    std::memcpy(k.trellKey.data() + 48, k.d5.data(), 16);
    return k;
}

ReferenceCipher::ReferenceCipher(const CipherSettings& settings, std::string_view passphrase, std::uint16_t zoltStart)
    : m_settings(settings), m_keys(ReferenceDeriveKeys(passphrase)), m_gcrypt(std::make_unique<Gcrypt>()) {
    switch (settings.algorithm) {
    case ALG_IDEA:
        m_gcrypt->first = std::make_unique<CipherHandle>(GCRY_CIPHER_IDEA, m_keys.d1.data(), 16);
        break;
    case ALG_DES:
        m_gcrypt->first = std::make_unique<CipherHandle>(GCRY_CIPHER_DES, m_keys.d1.data(), 8);
        break;
    case ALG_3DES:
        // D1 is split in two: bytes 0 to 7 key the outer DES steps, bytes 8 to 15 the inner one.
        m_gcrypt->first = std::make_unique<CipherHandle>(GCRY_CIPHER_DES, m_keys.d1.data(), 8);
        m_gcrypt->second = std::make_unique<CipherHandle>(GCRY_CIPHER_DES, m_keys.d1.data() + 8, 8);
        break;
    case ALG_TRELL:
        // A shorter key is a prefix of trellKey: 128 bits give 16 bytes, which is D1 alone, and
        // 256 bits add D3. The key needs at least one byte and can't exceed the 64 that trellKey
        // holds. The 15 rounds match the count that encrypt and decrypt pass.
        m_trell = std::make_unique<ReferenceTrell>(
            std::span<const std::uint8_t>(m_keys.trellKey.data(), std::size_t(settings.trellKeyBits / 8)), 15);
        break;
    case ALG_ZOLT:
        m_zolt = std::make_unique<ReferenceZolt>(zoltStart);
        m_zolt->InitSBoxes(passphrase);
        break;
    }
}

// Defined here because unique_ptr needs the full Gcrypt type to delete it, and the header only
// declares that type.
ReferenceCipher::~ReferenceCipher() {
    SecureWipe(&m_keys, sizeof m_keys);
}

void ReferenceCipher::encrypt(std::uint8_t* block) const {
    switch (m_settings.algorithm) {
    case ALG_IDEA:
    case ALG_DES:
        m_gcrypt->first->encrypt(block);
        break;
    case ALG_3DES:
        // With equal key halves the first two steps cancel out and the result is single DES.
        m_gcrypt->first->encrypt(block);
        m_gcrypt->second->decrypt(block);
        m_gcrypt->first->encrypt(block);
        break;
    case ALG_TRELL:
        m_trell->Encrypt(block, block, 15);
        break;
    case ALG_ZOLT:
        m_zolt->Encrypt(block, block);
        break;
    }
}

void ReferenceCipher::decrypt(std::uint8_t* block) const {
    switch (m_settings.algorithm) {
    case ALG_IDEA:
    case ALG_DES:
        m_gcrypt->first->decrypt(block);
        break;
    case ALG_3DES:
        m_gcrypt->first->decrypt(block);
        m_gcrypt->second->encrypt(block);
        m_gcrypt->first->decrypt(block);
        break;
    case ALG_TRELL:
        m_trell->Decrypt(block, block, 15);
        break;
    case ALG_ZOLT:
        m_zolt->Decrypt(block, block);
        break;
    }
}

// The registers W, T, R and P of the chaining description, used exactly as named there.
void ReferenceCipher::EncryptBuffer(std::span<std::uint8_t> buffer) const {
    const std::size_t b = blockSize();
    const std::uint8_t* iv = m_keys.initialVector.data();
    Block16 w{}, t{}, r{}, p{};
    if (m_settings.mode != MODE_ECB) {
        // With 8-byte blocks just the first half of the initial vector is used. It stands in for
        // the ciphertext before the first block.
        std::memcpy(r.data(), iv, b);
    }
    // Whole blocks are copied in and out, so the buffer length must be a multiple of b. An empty
    // buffer is left alone.
    for (std::uint32_t offset = 0; offset < buffer.size(); offset += std::uint32_t(b)) {
        std::memcpy(w.data(), buffer.data() + offset, b);
        switch (m_settings.mode) {
        case MODE_CBC:
            Xor(w.data(), r.data(), b);
            encrypt(w.data());
            r = w;
            break;
        case MODE_ECB:
            encrypt(w.data());
            break;
        case MODE_OFB:
            t = w;
            // OFB encrypts its own previous output, kept in p, so the data never enters the
            // feedback. The data block waits in t for the XOR.
            std::memcpy(w.data(), offset == 0 ? iv : p.data(), b);
            encrypt(w.data());
            p = w;
            Xor(w.data(), t.data(), b);
            break;
        case MODE_CFB:
            t = w;
            // The previous block in the buffer is already ciphertext, since each result is written
            // back before the loop moves on. With 8-byte blocks, offset 16 reads bytes 8 to 15.
            std::memcpy(w.data(), offset == 0 ? iv : buffer.data() + offset - b, b);
            encrypt(w.data());
            Xor(w.data(), t.data(), b);
            break;
        case MODE_PCBC:
            t = w;
            Xor(w.data(), r.data(), b);
            // The first block has no plaintext before it, so it is mixed with the initial vector
            // in r alone. Later blocks also take the previous plaintext, which is why p is
            // replaced only after this step.
            if (offset != 0) {
                Xor(w.data(), p.data(), b);
            }
            p = t;
            encrypt(w.data());
            r = w;
            break;
        }
        std::memcpy(buffer.data() + offset, w.data(), b);
    }
}

void ReferenceCipher::DecryptBuffer(std::span<std::uint8_t> buffer) const {
    const std::size_t b = blockSize();
    const std::uint8_t* iv = m_keys.initialVector.data();
    Block16 w{}, t{}, r{}, p{};
    if (m_settings.mode != MODE_ECB) {
        std::memcpy(r.data(), iv, b);
    }
    for (std::uint32_t offset = 0; offset < buffer.size(); offset += std::uint32_t(b)) {
        std::memcpy(w.data(), buffer.data() + offset, b);
        switch (m_settings.mode) {
        case MODE_CBC:
            // The ciphertext is saved before w is decrypted, because the next block is XORed with
            // it.
            t = w;
            decrypt(w.data());
            Xor(w.data(), r.data(), b);
            r = t;
            break;
        case MODE_ECB:
            decrypt(w.data());
            break;
        case MODE_OFB:
            t = w;
            std::memcpy(w.data(), offset == 0 ? iv : p.data(), b);
            // The forward cipher is right here too: both directions XOR the data with the same
            // keystream.
            encrypt(w.data());
            p = w;
            Xor(w.data(), t.data(), b);
            break;
        case MODE_CFB:
            t = w;
            // The buffer now holds plaintext for earlier blocks, so the previous ciphertext can't
            // be read back from it as in EncryptBuffer. p carries it instead, and is refilled only
            // after its old value has moved to w.
            std::memcpy(w.data(), offset == 0 ? iv : p.data(), b);
            std::memcpy(p.data(), buffer.data() + offset, b);
            encrypt(w.data());
            Xor(w.data(), t.data(), b);
            break;
        case MODE_PCBC:
            t = w;
            decrypt(w.data());
            Xor(w.data(), r.data(), b);
            r = t;
            if (offset != 0) {
                Xor(w.data(), p.data(), b);
            }
            // The recovered plaintext is the value EncryptBuffer kept from t, so both sides chain
            // alike.
            p = w;
            break;
        }
        std::memcpy(buffer.data() + offset, w.data(), b);
    }
}

Block8 ReferenceDes(std::span<const std::uint8_t, 8> key, Block8 block, bool encrypt) {
    const CipherHandle des(GCRY_CIPHER_DES, key.data(), 8);
    encrypt ? des.encrypt(block.data()) : des.decrypt(block.data());
    return block;
}

// Follows the same three steps as ALG_3DES, but keys both handles afresh on each call and works on
// its own copy of the block.
Block8 ReferenceTripleDes(std::span<const std::uint8_t, 16> key, Block8 block, bool encrypt) {
    const CipherHandle outer(GCRY_CIPHER_DES, key.data(), 8);
    const CipherHandle inner(GCRY_CIPHER_DES, key.data() + 8, 8);
    if (encrypt) {
        outer.encrypt(block.data());
        inner.decrypt(block.data());
        outer.encrypt(block.data());
    } else {
        outer.decrypt(block.data());
        inner.encrypt(block.data());
        outer.decrypt(block.data());
    }
    return block;
}

// With n = 20 and 16-byte blocks, m is 28 and r becomes 32; with sectors set, (32 + 511) with its
// low nine bits cleared gives 512. An exact fit gains nothing: n = 8 stays at 16. blockSize must
// not be zero while encryption is active.
std::int64_t ReferencePaddedLength(std::int64_t n, bool encryptionActive, std::size_t blockSize, bool sectors) {
    const std::int64_t m = n + 8;
    std::int64_t r = m;
    if (encryptionActive) {
        const auto b = std::int64_t(blockSize);
        r = (m % b == 0) ? m : (m / b) * b + b;
    }
    if (sectors) {
        r = (r + 511) & ~std::int64_t(511);
    }
    return r;
}

} // namespace vk::crosscheck
