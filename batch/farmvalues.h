#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "batch/mpifarm.h"

// Results that travel through the farm as values: each kind of result is
// written field by field into the bytes that cross between ranks and read
// back exactly on the leader, by `putValue` and `getValue` overloads beside
// the result's type.

class ValueWriter {
public:
    template <class Field>
    void put(const Field& field)
    {
        static_assert(std::is_trivially_copyable_v<Field>);
        bytes_.append(reinterpret_cast<const char*>(&field), sizeof field);
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

class ValueReader {
public:
    explicit ValueReader(const std::string& bytes) : bytes_(bytes) {}
    // False, leaving the field as it was, once the bytes are used up.
    template <class Field>
    bool get(Field& field)
    {
        static_assert(std::is_trivially_copyable_v<Field>);
        if (bytes_.size() - at_ < sizeof field)
            return false;
        std::memcpy(&field, bytes_.data() + at_, sizeof field);
        at_ += sizeof field;
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// farmRuns (mpifarm.h) for results of type Result: `work` computes run
// `index` on any thread of any rank, `sink` takes it on the leader in index
// order.
template <class Result>
void farmValues(std::uint64_t count, unsigned threads, const std::function<Result(std::uint64_t index)>& work,
                const std::function<void(std::uint64_t index, const Result& result)>& sink)
{
    farmRuns(
        count, threads,
        [&work](std::uint64_t index) {
            ValueWriter writer;
            putValue(writer, work(index));
            return std::move(writer.bytes());
        },
        [&sink](std::uint64_t index, const std::string& bytes) {
            Result result;
            ValueReader reader(bytes);
            getValue(reader, result);
            sink(index, result);
        });
}
