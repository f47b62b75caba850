#pragma once
// A device opened as the stream opens one, with three blocks of silence
// queued on it: the start of every wave-out device test. Header only.
#include <gtest/gtest.h>
#include <vector>
#include "audio/AudioStream.h"
#include "tarn/WaveOut.h"

struct QueuedBlocks {
    static const uint32_t kBlock = kStreamBlockBytes;

    ::testing::AssertionResult OpenAndQueue(WaveOutDriver* driver, WaveOutDevice** device, WaveOutCallback callback) {
        if (!driver->Open(device, kStreamFormat, callback, 0)) return ::testing::AssertionFailure() << "Open failed";
        for (Block& block : blocks) {
            block.data.assign(kBlock, kStreamSilence);
            block.header = WaveHeader{};
            block.header.lpData = block.data.data();
            block.header.dwBufferLength = kBlock;
            if (!driver->PrepareHeader(*device, &block.header) || !driver->Write(*device, &block.header))
                return ::testing::AssertionFailure() << "a block could not be queued";
        }
        return ::testing::AssertionSuccess();
    }

    struct Block {
        std::vector<unsigned char> data;
        WaveHeader header{};
    } blocks[kStreamBlocks];
};
