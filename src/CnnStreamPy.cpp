#include "BindingInternals.h"

#include "CnnStreamPy.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "CallbackPy.h"
#include "Registration.h"

namespace
{
    constexpr const char* kEmptyFrameLine = " Empty CnnFrame ";

    using Descriptor = ZelDev::CCnnImageDescriptor;
    using Shape = CCnnStreamPy::Shape;
    template <class T>
    using Data = CCnnStreamPy::Data<T>;

    // What the stream's own operations give for a wrapper without an SDK stream.
    CZelErrorPy NotInitialised() { return CZelErrorPy(ZelDev::eServiceNotInitaliazed, "Stream didn't initilized"); }

    // The largest block allocated for the SDK's input: its element count is taken as a signed
    // 32-bit number.
    constexpr uint64_t kLargestBlock = INT32_MAX;

    std::string ShapeText(const Shape& shape)
    {
        return "(" + std::to_string(shape[0]) + ", " + std::to_string(shape[1]) + ", " + std::to_string(shape[2]) + ")";
    }

    // The allocation failure for a block too large to allocate, naming the shape that asked for it.
    class BlockTooLarge : public std::bad_alloc
    {
    public:
        explicit BlockTooLarge(const Shape& shape)
            : mMessage("WriteData: the shape " + ShapeText(shape) +
                       " describes 2^31 values or more, more than a block is allocated for")
        {
        }
        const char* what() const noexcept override { return mMessage.c_str(); }

    private:
        std::string mMessage;
    };

    // The number of values `shape` describes. A block of more than kLargestBlock elements is
    // never allocated: such a shape fails as its allocation would, before anything is allocated.
    uint32_t BlockSize(const Shape& shape)
    {
        if (std::find(shape.begin(), shape.end(), 0u) != shape.end())
            return 0;
        uint64_t product = 1;
        for (const unsigned int extent : shape)
        {
            // At most kLargestBlock times a 32-bit number: no wrap.
            product *= extent;
            if (product > kLargestBlock)
                throw BlockTooLarge(shape);
        }
        return static_cast<uint32_t>(product);
    }

    // The number of values in `data`, however its elements and rows are nested.
    template <class T>
    uint64_t ValueCount(const Data<T>& data)
    {
        uint64_t count = 0;
        for (const std::vector<std::vector<T>>& element : data)
            for (const std::vector<T>& row : element)
                count += row.size();
        return count;
    }

    // An uninitialised block of `count` elements, released as an array with its last share.
    template <class T>
    std::shared_ptr<T[]> AllocateSharedBuffer(uint32_t count)
    {
        return std::shared_ptr<T[]>(new T[count], std::default_delete<T[]>());
    }
}

std::array<CCnnFrameHdrPy::CCnnTailHdr, CCnnFrameHdrPy::kTails> CCnnFrameHdrPy::TailHeader() const
{
    std::array<CCnnTailHdr, kTails> ret;
    std::copy(std::begin(mHeader.TailHeader), std::end(mHeader.TailHeader), ret.begin());
    return ret;
}

std::array<unsigned int, CCnnFrameHdrPy::kTails> CCnnFrameHdrPy::OffsetToBlob() const
{
    std::array<unsigned int, kTails> ret;
    std::copy(std::begin(mHeader.OffsetToBlob), std::end(mHeader.OffsetToBlob), ret.begin());
    return ret;
}

CCnnFrameHdrPy CCnnFramePy::FrameHeader() const
{
    if (!FramePtr())
    {
        ZelPy::WriteLine(kEmptyFrameLine);
        return CCnnFrameHdrPy();
    }
    return CCnnFrameHdrPy(FramePtr()->FrameHeader);
}

CCnnFramePy::EEngineType CCnnFramePy::EngineType() const
{
    if (!FramePtr())
    {
        ZelPy::WriteLine(kEmptyFrameLine);
        return EEngineType(0);
    }
    return FramePtr()->EngineType;
}

// The SDK may wait for the network to wind down: the interpreter lock is released meanwhile.
CZelErrorPy CCnnStreamPy::StopNetwork()
{
    if (!mStream)
        return NotInitialised();
    return CZelErrorPy(ZelPy::WithoutGil([this] { return mStream->StopNetwork(); }));
}

// The data is copied with the interpreter lock held (Python may change the container meanwhile
// otherwise); the SDK gets the copy, with the lock released while it reads it.
template <class T>
CZelErrorPy CCnnStreamPy::WriteData(const std::string& name, const Descriptor& descriptor, const Data<T>& data,
                                    const Shape& shape, int extra)
{
    if (!mStream)
        return NotInitialised();
    const uint32_t count = BlockSize(shape);
    // Checked against the data first, so the SDK never reads values the data does not hold.
    if (ValueCount(data) != count)
        return CZelErrorPy(ZelDev::eMismatchBufferSizeException,
                           "WriteData: the shape " + ShapeText(shape) + " does not describe the data");

    const std::shared_ptr<T[]> buffer = AllocateSharedBuffer<T>(count);
    T* next = buffer.get();
    for (const std::vector<std::vector<T>>& element : data)
        for (const std::vector<T>& row : element)
            next = std::copy(row.begin(), row.end(), next);

    const Descriptor described = descriptor;
    const T* first = buffer.get();
    return CZelErrorPy(ZelPy::WithoutGil([&] { return mStream->WriteData(name, described, first, count, extra); }));
}

template CZelErrorPy CCnnStreamPy::WriteData(const std::string&, const Descriptor&, const Data<unsigned int>&,
                                             const Shape&, int);
template CZelErrorPy CCnnStreamPy::WriteData(const std::string&, const Descriptor&, const Data<unsigned short>&,
                                             const Shape&, int);
template CZelErrorPy CCnnStreamPy::WriteData(const std::string&, const Descriptor&, const Data<unsigned char>&,
                                             const Shape&, int);

namespace
{
    // The forms without the extra number pass 0 for it.
    template <class T>
    CZelErrorPy WriteWithoutExtra(CCnnStreamPy& stream, const std::string& name, const Descriptor& descriptor,
                                  const Data<T>& data, const Shape& shape)
    {
        return stream.WriteData(name, descriptor, data, shape, 0);
    }

    // "WriteData" for each element type in the order given: first every form with the extra
    // number, then every form without it.
    template <class... T>
    void DefWriteData(ZelPy::Class<CCnnStreamPy>& cls)
    {
        (cls.def("WriteData", &CCnnStreamPy::WriteData<T>), ...);
        (cls.def("WriteData", &WriteWithoutExtra<T>), ...);
    }
}

static void DefineCnnFrameHdr()
{
    using Header = CCnnFrameHdrPy;
    ZelPy::Class<Header>::Of()
        .def(py::init<Header::CCnnFrameHdr&>())
        .def_property_readonly("TotalResultSize", &Header::TotalResultSize)
        .def_property_readonly("NumOfTails", &Header::NumOfTails)
        .def_property_readonly("NetworkId", &Header::NetworkId)
        .def_property_readonly("FrameId", &Header::FrameId)
        .def_property_readonly("TailHeader", &Header::TailHeader)
        .def_property_readonly("OffsetToBlob", &Header::OffsetToBlob);
}

static void DefineCnnFrame()
{
    using Frame = CCnnFramePy;
    ZelPy::Class<Frame, CBaseFramePy>::Of()
        .def(py::init<std::shared_ptr<const ZelDev::CCnnFrame>>())
        .def_property_readonly("FrameHeader", &Frame::FrameHeader)
        .def_property_readonly("EngineType", &Frame::EngineType);
}

static void DefineCnnStream()
{
    using Stream = CCnnStreamPy;
    ZelPy::StreamClass<Stream> stream;
    ZelPy::Class<Stream>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE);
    cls.def("StopNetwork", &Stream::StopNetwork);
    DefWriteData<unsigned int, unsigned short, unsigned char>(cls);
}

template <>
void ZelPy::InitStreamArea<CCnnStreamPy>(py::module_&)
{
    DefineCnnFrameHdr();
    DefineCnnFrame();
    DefineCnnStream();
}
