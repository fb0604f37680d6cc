#include "image/picture_store.h"

#include "image/capacity.h"

namespace vk::image {

std::uint32_t PictureStore::Capacity() const noexcept {
    return picture_loaded ? HiddenCapacity(last_x, last_y) : 0;
}

} // namespace vk::image
