// The floors the benchmarks measure the module against: the same work as the module's frame
// request and callback delivery, done with the binding library and nothing else. Built by
// bench/benchlib.py with the module's compiler flags; not part of the package.
//
// Poll floor:     Source.GetFrame() releases the interpreter lock, pops a share of a 16-bit
//                 image from a mutex-guarded deque and returns an object that exposes the pixels
//                 through a buffer description (numpy.asarray reads it in place).
// Callback floor: Callbacks.Start(n) runs n C++ threads; per call each takes the interpreter lock
//                 with gil_scoped_acquire, copies the std::function out of a mutex-guarded
//                 holder and calls it with three new objects (stream, frame, error).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace
{
    struct Image
    {
        Image(uint32_t width, uint32_t height) : width(width), height(height), pixels(size_t(width) * height) {}
        uint32_t width;
        uint32_t height;
        std::vector<uint16_t> pixels;
    };

    struct Frame
    {
        std::shared_ptr<const Image> image;
    };

    // Frames the producer put in the deque: each request pops the oldest, and the producer's own
    // share goes back at the end, so the deque never runs dry.
    class Source
    {
    public:
        Source(uint32_t width, uint32_t height, size_t depth)
        {
            for (size_t i = 0; i < depth; ++i)
                mQueue.push_back(std::make_shared<const Image>(width, height));
        }

        Frame GetFrame()
        {
            std::shared_ptr<const Image> image;
            {
                py::gil_scoped_release release;
                std::lock_guard<std::mutex> lock(mMutex);
                image = std::move(mQueue.front());
                mQueue.pop_front();
                mQueue.push_back(image);
            }
            return Frame{std::move(image)};
        }

    private:
        std::mutex mMutex;
        std::deque<std::shared_ptr<const Image>> mQueue;
    };

    struct Stream
    {
        std::shared_ptr<int> handle;
    };

    struct Error
    {
        int code;
        std::string text;
    };

    using Callable = std::function<void(Stream, Frame, Error)>;

    class Callbacks
    {
    public:
        ~Callbacks() { Stop(); }

        void Register(Callable callable)
        {
            std::lock_guard<std::mutex> lock(mMutex);
            std::swap(mCallable, callable);
        }

        void Start(int threads)
        {
            Stop();
            mStop = false;
            for (int i = 0; i < threads; ++i)
                mThreads.emplace_back([this] { Run(); });
        }

        void Stop()
        {
            py::gil_scoped_release release;
            Join();
        }

    private:
        void Join()
        {
            mStop = true;
            for (auto& thread : mThreads)
                thread.join();
            mThreads.clear();
        }

        void Run()
        {
            const auto stream = std::make_shared<int>(0);
            const auto image = std::make_shared<const Image>(4, 2);
            const std::string text = "Success";
            while (!mStop.load(std::memory_order_relaxed))
            {
                py::gil_scoped_acquire gil;
                Callable callable;
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    callable = mCallable;
                }
                if (!callable)
                    continue;
                try
                {
                    callable(Stream{stream}, Frame{image}, Error{0, text});
                }
                catch (py::error_already_set& e)
                {
                    e.discard_as_unraisable("floor callback");
                }
            }
        }

        std::mutex mMutex;
        Callable mCallable;
        std::atomic<bool> mStop{true};
        std::vector<std::thread> mThreads;
    };
}

PYBIND11_MODULE(zel_bench_floor, m)
{
    py::class_<Frame>(m, "Frame", py::buffer_protocol()).def_buffer([](Frame& frame) {
        const Image& image = *frame.image;
        return py::buffer_info(const_cast<uint16_t*>(image.pixels.data()), sizeof(uint16_t),
                               py::format_descriptor<uint16_t>::format(), 2, {image.height, image.width},
                               {sizeof(uint16_t) * image.width, sizeof(uint16_t)}, false);
    });
    py::class_<Source>(m, "Source")
        .def(py::init<uint32_t, uint32_t, size_t>(), py::arg("width"), py::arg("height"), py::arg("depth") = 4)
        .def("GetFrame", &Source::GetFrame);
    py::class_<Stream>(m, "Stream");
    py::class_<Error>(m, "Error");
    py::class_<Callbacks>(m, "Callbacks")
        .def(py::init<>())
        .def("Register", &Callbacks::Register)
        .def("Start", &Callbacks::Start)
        .def("Stop", &Callbacks::Stop);
}
