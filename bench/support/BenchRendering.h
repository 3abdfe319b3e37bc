#pragma once

#include <memory>

class VivuTiledPatch;

// Renders the patch's whole canvas as one render request, every tile handed to the optimiser's sink.
void BenchRenderWholeCanvas(VivuTiledPatch& patch);

// A fixture the benchmarks of a program share: made on first use, destroyed by reset() (at the end of
// main, while the program's services are still there).
template <class Fixture> class BenchSharedFixture {
public:
    static Fixture& get()
    {
        if (!storage())
            storage() = std::make_unique<Fixture>();
        return *storage();
    }
    static void reset() { storage().reset(); }
    // The fixture when it was made, else none.
    static Fixture* peek() { return storage().get(); }

private:
    static std::unique_ptr<Fixture>& storage()
    {
        static std::unique_ptr<Fixture> shared;
        return shared;
    }
};
