#include "SpareLayerMemory.h"

std::shared_ptr<PixelArena> SpareLayerMemory::take(size_t capacity)
{
    std::shared_ptr<PixelArena> block;
    {
        const std::scoped_lock hold(lock);
        if (spare != nullptr && spare->getCapacity() >= capacity && spare->getCapacity() <= 2 * capacity)
            block = std::move(spare);
    }
    if (block == nullptr)
        return PixelArena::create(capacity);
    block->clearForReuse();
    return block;
}

void SpareLayerMemory::keep(std::shared_ptr<PixelArena> block)
{
    // Carved images hold the block too: one still in use would be painted over by the next window.
    if (block == nullptr || block.use_count() > 1)
        return;
    std::shared_ptr<PixelArena> previous; // let go once the lock is
    const std::scoped_lock hold(lock);
    previous = std::exchange(spare, std::move(block));
}
