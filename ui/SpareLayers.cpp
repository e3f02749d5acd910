/*
 * Holds one closed window's layers in a single slot under a lock: keep() fills it, takeLayers()
 * empties it only on an exact match, and takeMemory() empties it whichever block it returns.
 */
#include "SpareLayers.h"

std::optional<SpareLayers::Layers> SpareLayers::takeLayers(int width, int height, float scale)
{
    const std::scoped_lock hold(lock);
    if (!spare.has_value() || spare->width != width || spare->height != height || spare->scale != scale)
        return std::nullopt;
    return std::exchange(spare, std::nullopt);
}

std::shared_ptr<PixelArena> SpareLayers::takeMemory(size_t capacity)
{
    std::shared_ptr<PixelArena> block;
    {
        const std::scoped_lock hold(lock);
        if (spare.has_value() && spare->memory != nullptr && spare->memory->getCapacity() >= capacity &&
            spare->memory->getCapacity() <= 2 * capacity)
            block = std::move(spare->memory);
        spare.reset(); // its images go, and with them their hold on the block
    }
    // The count is read after the spare's own images have gone, so any holder left besides this
    // pointer still uses the block, and clearing would wipe its pixels.
    if (block == nullptr || block.use_count() > 1)
        return PixelArena::create(capacity);
    block->clearForReuse();
    return block;
}

void SpareLayers::keep(Layers layers)
{
    std::optional<Layers> previous; // let go once the lock is
    const std::scoped_lock hold(lock);
    previous = std::exchange(spare, std::move(layers));
}
