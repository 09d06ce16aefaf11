/*
 * Implements the two image frame wrappers and installs on both classes a buffer protocol that
 * shows the SDK pixels to Python without copying them. The format and size reads go through
 * CImageReadsPy, which gets the image pointer from the derived class and raises when it is null.
 * Each wrapper's Pixels() returns a PixelSpan carrying a share of the SDK frame. GetPixelBuffer
 * copies that share into a heap ViewState for each view, and ReleasePixelBuffer deletes it, so the
 * pixel memory stays valid while any view exists. Save writes an image frame to a TIFF file.
 */
#include "BindingInternals.h"

#include "ImageFramePy.h"

#include <limits>
#include <new>

#include "Registration.h"
#include "ZelCommon.h"

namespace ZelPy
{
    template <class Derived>
    const ZelDev::CImageFrame& CImageReadsPy<Derived>::Image() const
    {
        const ZelDev::CImageFrame* image = static_cast<const Derived*>(this)->ImagePtr();
        // A null image raises with the derived kind's not-initialised message, so every read below
        // works on a real frame.
        ZEL_FRAME_GUARD(image, FrameKind<Derived>::kNotInitialised);
        return *image;
    }

    template <class Derived>
    ZelDev::EImageFormat CImageReadsPy<Derived>::Format() const
    {
        return Image().Format();
    }

    template <class Derived>
    uint32_t CImageReadsPy<Derived>::Width() const
    {
        return Image().Width();
    }

    template <class Derived>
    uint32_t CImageReadsPy<Derived>::Height() const
    {
        return Image().Height();
    }

    template <class Derived>
    uint32_t CImageReadsPy<Derived>::BytesPerPixel() const
    {
        return Image().BytesPerPixel();
    }

    // The member templates are defined only in this file, so these two classes are the only ones
    // that can use them.
    template class CImageReadsPy<CImageFramePy>;
    template class CImageReadsPy<CStereoImagePy>;

    namespace
    {
        // What one view owns: its share of the SDK frame and the layout it describes.
        struct ViewState
        {
            std::shared_ptr<const void> owner;
            Py_ssize_t shape[2];
            Py_ssize_t strides[2];
            std::string format;
        };

        // One item of exactly `bytesPerPixel` bytes, unsigned. Pixels of one or two bytes are one
        // number; larger pixels (BGR, RGB, BGRA, RGBA) are one byte per 8-bit channel, so that
        // NumPy makes them (height, width, channels) bytes.
        std::string ItemFormat(uint32_t bytesPerPixel)
        {
            // Example: 1 byte gives "B", 2 bytes give "H" (native unsigned short), 3 bytes give
            // "3B", three unsigned bytes per item.
            switch (bytesPerPixel)
            {
            case 1: return "B";
            case 2: return "H";
            default: return std::to_string(bytesPerPixel) + "B";
            }
        }

        template <class FramePy>
        int GetPixelBuffer(PyObject* exporter, Py_buffer* view, int flags)
        {
            // Python requires view->obj to be NULL whenever the getter returns -1; setting it
            // first covers every early return below.
            view->obj = nullptr;
            // The slot is the frame class's, so the exporter is an object of that class or of a
            // Python subclass of it: its value is reached through the class record, without a
            // conversion. An object whose constructor never ran has no value, and is refused with
            // the TypeError that refuses it everywhere else.
            std::optional<PixelSpan> pixels;
            try
            {
                pixels = Internals::ValueOf<FramePy>(exporter)->Pixels();
            }
            catch (const py::type_error& e)
            {
                // A TypeError from an object whose constructor never ran is passed on as it is;
                // any other C++ exception becomes a BufferError instead.
                e.set_error();
                return -1;
            }
            catch (const std::exception& e)
            {
                ZelPy::SetError(PyExc_BufferError, e.what());
                return -1;
            }
            if (!pixels)
            {
                const std::string text =
                    std::string(FrameKind<FramePy>::kNotInitialised) + ": the frame object holds no image";
                PyErr_SetString(PyExc_BufferError, text.c_str());
                return -1;
            }
            // Computed in Py_ssize_t so the product does not wrap in 32 bits; for example, width
            // 1920 at 3 bytes per pixel gives 5760 bytes per row.
            const Py_ssize_t rowBytes = static_cast<Py_ssize_t>(pixels->bytesPerPixel) * pixels->width;
            // Rows are stored one after another, so the layout can be Fortran contiguous only when
            // height or width is 1; in every other case a Fortran-contiguous request is refused.
            if ((flags & PyBUF_F_CONTIGUOUS) == PyBUF_F_CONTIGUOUS && pixels->height > 1 && pixels->width > 1)
            {
                PyErr_SetString(PyExc_BufferError, "the pixel buffer is not Fortran contiguous");
                return -1;
            }
            // The shape, strides and format that the view points into live in this state, together
            // with the view's share of the frame. Nothrow new turns an allocation failure into a
            // MemoryError instead of letting a C++ exception leave a C slot.
            auto* state = new (std::nothrow) ViewState{pixels->owner,
                                                       {static_cast<Py_ssize_t>(pixels->height),
                                                        static_cast<Py_ssize_t>(pixels->width)},
                                                       {rowBytes, static_cast<Py_ssize_t>(pixels->bytesPerPixel)},
                                                       ItemFormat(pixels->bytesPerPixel)};
            if (!state)
            {
                PyErr_NoMemory();
                return -1;
            }
            view->buf = pixels->data;
            // Example: 640 x 480 at 2 bytes per pixel gives rowBytes 1280 and len 614400.
            view->len = rowBytes * pixels->height;
            view->readonly = 0;
            view->itemsize = pixels->bytesPerPixel;
            // Each field is filled only when the flags ask for it. Without PyBUF_ND the view is
            // one-dimensional over len bytes, and without strides the consumer assumes C order,
            // which is how the rows are already packed.
            view->format = (flags & PyBUF_FORMAT) ? const_cast<char*>(state->format.c_str()) : nullptr;
            view->ndim = (flags & PyBUF_ND) ? 2 : 1;
            view->shape = (flags & PyBUF_ND) ? state->shape : nullptr;
            view->strides = ((flags & PyBUF_STRIDES) == PyBUF_STRIDES) ? state->strides : nullptr;
            view->suboffsets = nullptr;
            view->internal = state;
            // The view keeps a reference to the exporter, which Python drops on release;
            // ReleasePixelBuffer only frees the state.
            view->obj = exporter;
            Py_INCREF(exporter);
            return 0;
        }

        // Deleting the state drops this view's share of the SDK frame.
        void ReleasePixelBuffer(PyObject*, Py_buffer* view) { delete static_cast<ViewState*>(view->internal); }
    }

    template <class FramePy, class... Options>
    void DefPixelBuffer(ZelPy::Class<FramePy, Options...>& cls)
    {
        // The class is a heap type, so its as_buffer table is stored inside the type object.
        // tp_as_buffer is pointed at that table so Python can find the two slots.
        auto* heapType = reinterpret_cast<PyHeapTypeObject*>(cls.ptr());
        heapType->as_buffer.bf_getbuffer = &GetPixelBuffer<FramePy>;
        heapType->as_buffer.bf_releasebuffer = &ReleasePixelBuffer;
        reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_as_buffer = &heapType->as_buffer;
    }

    // The image properties, in the order both classes register them.
    template <class FramePy, class... Options>
    void DefImageProperties(ZelPy::Class<FramePy, Options...>& cls)
    {
        cls.def_property_readonly("Format", &FramePy::Format)
            .def_property_readonly("Width", &FramePy::Width)
            .def_property_readonly("Height", &FramePy::Height)
            .def_property_readonly("BytesPerPixel", &FramePy::BytesPerPixel);
    }
}

const uint8_t* CImageFramePy::GetData() const
{
    ZEL_FRAME_KIND_GUARD(FramePtr());
    return FramePtr()->GetData();
}

std::optional<ZelPy::PixelSpan> CImageFramePy::Pixels() const
{
    // Returns nullopt rather than raising, so GetPixelBuffer can report a BufferError with the
    // kind's own message.
    const ZelDev::CImageFrame* image = FramePtr();
    if (!image)
        return std::nullopt;
    // The constness is cast away because the view is exported writable.
    return ZelPy::PixelSpan{const_cast<uint8_t*>(image->GetData()), image->Width(), image->Height(),
                            image->BytesPerPixel(), mBaseFrame};
}

void CImageFramePy::Save(std::string& fileName)
{
    ZEL_FRAME_KIND_GUARD(FramePtr());
    // The file name is checked before anything is read from the frame.
    ZelPy::CheckFileName(fileName);
    const ZelDev::CImageFrame& image = *FramePtr();
    ZelCommon::CTiffFile::CMetaData metaData;
    // The image format reaches the TIFF writer through its integer value, so the two enumerations
    // are taken to share values. Any result other than eOK raises eSaveException.
    const auto result = ZelCommon::CTiffFile::Write(
        fileName, image.GetData(), image.Width(), image.Height(),
        static_cast<ZelCommon::CTiffFile::ETiffFormat>(static_cast<int>(image.Format())), metaData,
        std::numeric_limits<uint64_t>::max(), std::string());
    if (result != ZelCommon::CTiffFile::eOK)
        ZEL_THROW(ZelDev::eSaveException, "eSaveException", "Failed in CTiffFile::Write()");
}

uint8_t* CStereoImagePy::GetData() const
{
    ZEL_FRAME_KIND_GUARD(FramePtr());
    // The half is the stereo frame's own image, which the SDK hands out as modifiable.
    return const_cast<ZelDev::CImageFrame*>(FramePtr())->GetData();
}

bool CStereoImagePy::IsValid() const
{
    ZEL_FRAME_KIND_GUARD(FramePtr());
    // The guard raises when this half holds no image, before Valid is read.
    return FramePtr()->Valid;
}

std::optional<ZelPy::PixelSpan> CStereoImagePy::Pixels() const
{
    const ZelDev::CImageFrame* image = FramePtr();
    if (!image)
        return std::nullopt;
    // The image is already known to be non-null here, so the guarded GetData cannot raise.
    return ZelPy::PixelSpan{GetData(), image->Width(), image->Height(), image->BytesPerPixel(), mBaseFrame};
}

static void DefineImageFrame()
{
    auto cls = ZelPy::Class<CImageFramePy, CBaseFramePy>::Of();
    cls.def(py::init<>());
    cls.def(py::init<std::shared_ptr<ZelDev::CImageFrame>>());
    ZelPy::DefPixelBuffer(cls);
    ZelPy::DefImageProperties(cls);
    cls.def("Save", &CImageFramePy::Save);
}

static void DefineStereoImageFrame()
{
    auto cls = ZelPy::Class<CStereoImagePy, CBaseFramePy>::Of();
    // Python gets only the default constructor, which leaves the half with no image; its reads
    // then raise, and its buffer is refused.
    cls.def(py::init<>());
    ZelPy::DefPixelBuffer(cls);
    ZelPy::DefImageProperties(cls);
}

void InitImageFrames(py::module_&)
{
    DefineImageFrame();
    DefineStereoImageFrame();
}
