#include "protect/cipher_settings.h"

namespace vk {

std::string_view AlgorithmLabel(CipherAlgorithm algorithm) noexcept {
    switch (algorithm) {
    case ALG_IDEA: return "IDEA";
    case ALG_TRELL: return "TRELL";
    case ALG_DES: return "DES";
    case ALG_3DES: return "3DES";
    case ALG_ZOLT: return "ZOLT";
    }
    return "";
}

std::string_view ModeLabel(ChainMode mode) noexcept {
    switch (mode) {
    case MODE_CBC: return "CBC";
    case MODE_ECB: return "ECB";
    case MODE_OFB: return "OFB";
    case MODE_CFB: return "CFB";
    case MODE_PCBC: return "PCBC";
    }
    return "";
}

} // namespace vk
