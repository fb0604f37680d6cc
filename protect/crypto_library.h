#pragma once
// libgcrypt wants one initialisation per process before any other call;
// every wrapper in protect/ calls this first, so callers never need to.

namespace vk {

void EnsureCryptoLibrary();

} // namespace vk
