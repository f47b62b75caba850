#pragma once
// A device opened as the stream opens one, with three blocks of silence
// queued on it: the start of every wave-out device test. Header only.
#include <gtest/gtest.h>
#include <vector>
#include "tarn/WaveOut.h"

struct QueuedBlocks {
    static const uint32_t kBlock = 882;

    ::testing::AssertionResult OpenAndQueue(WaveOutDriver* driver, WaveOutDevice** device, WaveOutCallback callback) {
        const WaveFormat format = {kWaveFormatPcm, 1, 11025, 11025, 1, 8, 0};
        if (!driver->Open(device, format, callback, 0)) return ::testing::AssertionFailure() << "Open failed";
        for (Block& block : blocks) {
            block.data.assign(kBlock, 128);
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
    } blocks[3];
};
