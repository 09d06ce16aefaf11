// The stand-in's CNN application streams and their frames.
//
// The stream's own operations, with <S> "CCnnAppStream": "<S>::Init" [output type], "<S>::Start"
// [network, options] for the application's start, "<S>::GetSegmentationLabels" (value
// "<S>::GetSegmentationLabels.labels": a text such as "0=background;1=person", the default),
// "<S>::EnrollPerson" [name, options] and "<S>::DeletePerson" [name] (the stream keeps the
// enrolled names), "<S>::GetListOfFaces" (value "<S>::GetListOfFaces.faces": a text such as
// "anna;bob", given instead of the enrolled names), "<S>::GetImageChannel" (value
// "<S>::GetImageChannel.channel"; default the stream's channel as for ChannelID; a negative value:
// success without writing the number). Out-values are written on success only.
//
// Frame n (FrameIndex n) carries, with the values read for each frame:
//   output type     "cnnapp.output" (number, default 3 "FaceRecognition")
//   faces           "cnnapp.faces" of them (number, default 2); face i: FaceID "person<i>",
//                   Confidence 0.5 + i / 8, ClosedRectTopLeft (10 * i, n), ClosedRectSize (32, 48),
//                   PoseH i mod 6, PoseV (i + 1) mod 6, landmark k (100 * i + k, n + k)
//   objects         "cnnapp.objects" of them (number, default 2); object i: ClassID "class<i>",
//                   Confidence 0.25 + i / 8, ClosedRectTopLeft (20 * i, n), ClosedRectSize (16, 8),
//                   the four hidden values (i, n, 0, 0)
//   classification  ClassID "cnnapp.class" (text, default "class<n>"), Confidence 0.75
//   segmentation    with "cnnapp.segmentation" 1 (default) an image of the stream's size
//                   ("frame.width" x "frame.height"), format 101 "Y", pixels of the documented
//                   pattern of frame n, FrameIndex n; with 0 none (an empty handle)
//   enrollment      code "cnnapp.enrollment.code" (number, default 0), text
//                   "cnnapp.enrollment.text" (default the library's text for the code)
//   "cnnapp.null"   (text) names the getters that return an empty handle instead of their
//                   result, among "faces", "objects" and "classification" ("faces,objects")
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "SimStreamEngine.h"

namespace ZelSim
{
    namespace
    {
        constexpr int kSegmentationFormat = 101;

        std::vector<std::string> Split(const std::string& text, char separator)
        {
            std::vector<std::string> parts;
            size_t begin = 0;
            while (begin <= text.size() && !text.empty())
            {
                const size_t end = std::min(text.find(separator, begin), text.size());
                parts.push_back(text.substr(begin, end - begin));
                begin = end + 1;
            }
            return parts;
        }

        bool Named(const std::vector<std::string>& names, const char* name)
        {
            for (const std::string& n : names)
                if (n == name)
                    return true;
            return false;
        }

        template <class Record>
        void PlaceRect(Record& record, float left, float top, float width, float height)
        {
            record.ClosedRectTopLeft = ZelDev::CPoint<float, 2>(left, top);
            record.ClosedRectSize = ZelDev::CPoint<float, 2>(width, height);
        }

        class SimCnnAppFrame : public ZelDev::CCnnAppFrame
        {
        public:
            SimCnnAppFrame(uint32_t index, uint32_t width, uint32_t height)
            {
                const std::vector<std::string> nulls = Split(GetString("cnnapp.null", ""), ',');
                mOutputType = static_cast<EOutputType>(GetInt("cnnapp.output", ZelDev::eCnnAppFaceRecognition));
                const auto n = static_cast<float>(index);

                if (!Named(nulls, "faces"))
                {
                    mFaces = std::make_shared<std::vector<CRecognizedFace>>();
                    const long long faces = GetInt("cnnapp.faces", 2);
                    for (int i = 0; i < faces; ++i)
                    {
                        CRecognizedFace face;
                        face.FaceID = "person" + std::to_string(i);
                        face.Confidence = 0.5f + static_cast<float>(i) / 8;
                        PlaceRect(face, static_cast<float>(10 * i), n, 32, 48);
                        face.PoseH = static_cast<EFacePose>(i % 6);
                        face.PoseV = static_cast<EFacePose>((i + 1) % 6);
                        for (int k = 0; k < 5; ++k)
                            face.Landmarks[k] = ZelDev::CPoint<int32_t, 2>(100 * i + k, static_cast<int32_t>(index) + k);
                        mFaces->push_back(face);
                    }
                }
                if (!Named(nulls, "objects"))
                {
                    mObjects = std::make_shared<std::vector<CDetectedObject>>();
                    const long long objects = GetInt("cnnapp.objects", 2);
                    for (int i = 0; i < objects; ++i)
                    {
                        CDetectedObject object;
                        object.ClassID = "class" + std::to_string(i);
                        object.Confidence = 0.25f + static_cast<float>(i) / 8;
                        PlaceRect(object, static_cast<float>(20 * i), n, 16, 8);
                        object.Position[0] = i;
                        object.Position[1] = index;
                        mObjects->push_back(object);
                    }
                }
                if (!Named(nulls, "classification"))
                {
                    mClassification = std::make_shared<CClassificationData>();
                    mClassification->ClassID = GetString("cnnapp.class", "class" + std::to_string(index));
                    mClassification->Confidence = 0.75f;
                }
                if (GetInt("cnnapp.segmentation", 1) != 0)
                {
                    mSegmentation = std::make_shared<SimImage>(
                        ImageSpec::Pattern(width, height, kSegmentationFormat, index, index), true);
                }
                const int code = static_cast<int>(GetInt("cnnapp.enrollment.code", 0));
                Value text;
                mEnrollmentStatus = GetValue("cnnapp.enrollment.text", text)
                                        ? ZelDev::CZelError(code, GetString("cnnapp.enrollment.text", ""))
                                        : ZelDev::CZelError(code);
            }

        private:
            LiveToken mToken{LiveFrames()};
        };
    }

    std::shared_ptr<ZelDev::CCnnAppFrame> MakeCnnAppFrame(uint32_t index, uint32_t width, uint32_t height)
    {
        return std::make_shared<SimCnnAppFrame>(index, width, height);
    }

    std::map<unsigned int, std::string> ParseLabels(const std::string& text)
    {
        std::map<unsigned int, std::string> labels;
        for (const std::string& entry : Split(text, ';'))
        {
            const size_t equals = entry.find('=');
            if (equals == std::string::npos)
                continue;
            try
            {
                labels[static_cast<unsigned int>(std::stoul(entry.substr(0, equals)))] = entry.substr(equals + 1);
            }
            catch (const std::logic_error&)
            {
                // Not a class number: the entry is skipped.
            }
        }
        return labels;
    }

    std::vector<std::string> ParseNames(const std::string& text) { return Split(text, ';'); }

    // Keeps the enrolled persons.
    class SimCnnAppStream final : public SimFrameStream<ZelDev::CCnnAppStream>
    {
    public:
        using SimFrameStream::SimFrameStream;
        using SimFrameStream::Init;
        using SimFrameStream::Start;

        // Its own operations and values beside those of its layers.
        static Args Operations()
        {
            return Joined(SimFrameStream::Operations(), {"GetSegmentationLabels", "EnrollPerson", "DeletePerson",
                                                         "GetListOfFaces", "GetImageChannel"});
        }
        static Args Values()
        {
            return Joined(SimFrameStream::Values(),
                          {"GetSegmentationLabels.labels", "GetListOfFaces.faces", "GetImageChannel.channel"});
        }

        CZelError Init(EOutputType outputType) override
        {
            return Act("Init", {Arg(outputType)}, [this] { mEngine->Init(); });
        }
        CZelError Start(std::string network, std::string options) override
        {
            return Act("Start", {network, options}, [this] { mEngine->Start(); });
        }
        CZelError GetSegmentationLabels(std::map<unsigned int, std::string>& labels) override
        {
            return Act("GetSegmentationLabels", {}, [&] {
                for (auto& [number, label] :
                     ParseLabels(GetString(Op("GetSegmentationLabels.labels"), "0=background;1=person")))
                    labels[number] = label;
            });
        }
        CZelError EnrollPerson(const std::string& name, const std::string& options) override
        {
            return Act("EnrollPerson", {name, options}, [&] {
                std::lock_guard<std::mutex> lock(mPersonsMutex);
                if (std::find(mPersons.begin(), mPersons.end(), name) == mPersons.end())
                    mPersons.push_back(name);
            });
        }
        CZelError DeletePerson(const std::string& name) override
        {
            return Act("DeletePerson", {name}, [&] {
                std::lock_guard<std::mutex> lock(mPersonsMutex);
                mPersons.erase(std::remove(mPersons.begin(), mPersons.end(), name), mPersons.end());
            });
        }
        CZelError GetListOfFaces(std::vector<std::string>& faces) override
        {
            return Act("GetListOfFaces", {}, [&] {
                Value scripted;
                std::lock_guard<std::mutex> lock(mPersonsMutex);
                const std::vector<std::string> names = GetValue(Op("GetListOfFaces.faces"), scripted)
                                                           ? ParseNames(GetString(Op("GetListOfFaces.faces"), ""))
                                                           : mPersons;
                faces.insert(faces.end(), names.begin(), names.end());
            });
        }
        CZelError GetImageChannel(uint32_t& channel) override
        {
            return Act("GetImageChannel", {}, [&] {
                const long long value = GetInt(Op("GetImageChannel.channel"),
                                               mOrigin.channelId == 0xFFFFFFFF ? 0 : mOrigin.channelId);
                if (value >= 0)
                    channel = static_cast<uint32_t>(value);
            });
        }

    private:
        std::mutex mPersonsMutex;
        std::vector<std::string> mPersons;
    };

    namespace
    {
        const KeyDeclaration kValueKeys(KeyKind::Value,
            {"cnnapp.output", "cnnapp.faces", "cnnapp.objects", "cnnapp.class", "cnnapp.segmentation",
             "cnnapp.enrollment.code", "cnnapp.enrollment.text", "cnnapp.null"});
    }

    ZEL_SIM_STREAM_KIND(CCnnAppStream, SimCnnAppStream, 0, FramesOf<&MakeCnnAppFrame>)
}
