#include "cli/carrier.h"

namespace vk::cli {

namespace {
std::vector<CarrierType>& Registry() {
    static std::vector<CarrierType> registry;
    return registry;
}
} // namespace

void RegisterCarrier(CarrierType type) { Registry().push_back(std::move(type)); }

const std::vector<CarrierType>& RegisteredCarriers() { return Registry(); }

std::unique_ptr<Carrier> MakeCarrierFor(std::span<const std::uint8_t> bytes) {
    for (const CarrierType& type : Registry()) {
        if (type.detect(bytes)) {
            return type.make();
        }
    }
    return nullptr;
}

} // namespace vk::cli
