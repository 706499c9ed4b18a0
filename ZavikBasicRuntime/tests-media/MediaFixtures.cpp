/*
 * Makes the media files that the tests load. A temporary folder is deleted with its contents on
 * destruction, and a sine tone from ToneSample is written either by hand as 16-bit PCM WAV or
 * through FFmpeg as Ogg Vorbis, with MPEG-4 video of solid colours (optionally with a PCM tone)
 * also made through FFmpeg. Encoded files go through Muxer in a fixed order: construct it with the
 * path, call AddStream for each stream, call Begin to open the file and write the header, Encode
 * frames then null to flush each stream, and call End for the trailer; its destructor frees the
 * encoders and closes the file. Because every writer takes its samples from ToneSample, decoded
 * sound can be compared against it. WriteVideo turns thrown errors into a returned message, while
 * WriteOggVorbis returns false only when no encoder exists.
 */
#include "MediaFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace ZavikBasicMediaTests {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zbrt-media-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so it needs a
    // writable, NUL-terminated copy of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempFolder::~TempFolder() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

double ToneSample(const Tone& tone, long long frame) {
    // amplitude * sin(2π · frequency · frame / rate). For example, frequency 0.3 at rate 1 gives
    // amplitude * sin(0.6π) at frame 1.
    return tone.amplitude * std::sin(2.0 * kPi * tone.frequency * static_cast<double>(frame) / tone.rate);
}

namespace {

void WriteLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    // Writes the low bytes of value, least significant first: 0x1234 with 2 bytes writes 0x34,
    // then 0x12.
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An output file being muxed: the container, its streams and their encoders.
class Muxer {
public:
    explicit Muxer(const std::string& path) : m_path(path) {
        // With no format given, the container is chosen from the path's extension.
        if (avformat_alloc_output_context2(&m_format, nullptr, nullptr, path.c_str()) < 0 || m_format == nullptr)
            throw std::runtime_error("no container for " + path);
    }
    ~Muxer() {
        for (AVCodecContext*& codec : m_codecs) avcodec_free_context(&codec);
        if (m_format != nullptr && !(m_format->oformat->flags & AVFMT_NOFILE)) avio_closep(&m_format->pb);
        avformat_free_context(m_format);
    }

    // Adds a stream with an open encoder; configure sets the encoder's parameters.
    int AddStream(const AVCodec* encoder, const std::function<void(AVCodecContext*)>& configure) {
        // The codec is stored before configure and open run, so the destructor still frees it if a
        // later step throws. m_codecs grows only here, in step with the streams, so Codec(stream)
        // can index it by stream index.
        AVStream* stream = avformat_new_stream(m_format, nullptr);
        AVCodecContext* codec = avcodec_alloc_context3(encoder);
        if (stream == nullptr || codec == nullptr) throw std::runtime_error("out of memory");
        m_codecs.push_back(codec);
        configure(codec);
        // Containers that want codec data in their header need this flag set before avcodec_open2.
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, encoder, nullptr) < 0) throw std::runtime_error(std::string("cannot open encoder ") + encoder->name);
        if (avcodec_parameters_from_context(stream->codecpar, codec) < 0) throw std::runtime_error("bad parameters");
        // Only a starting value: avformat_write_header may change the stream's time base, which is
        // why Encode rescales packets.
        stream->time_base = codec->time_base;
        return stream->index;
    }

    AVCodecContext* Codec(int stream) const { return m_codecs[static_cast<size_t>(stream)]; }

    // Call Begin after every AddStream, since the header describes the streams.
    void Begin() {
        if (!(m_format->oformat->flags & AVFMT_NOFILE) && avio_open(&m_format->pb, m_path.c_str(), AVIO_FLAG_WRITE) < 0)
            throw std::runtime_error("cannot write " + m_path);
        if (avformat_write_header(m_format, nullptr) < 0) throw std::runtime_error("cannot write the header");
    }

    // Encodes one frame (null flushes) and writes what the encoder gives back.
    void Encode(int stream, AVFrame* frame) {
        AVCodecContext* codec = Codec(stream);
        // An encoder can hold frames back, so each call drains only the packets that are ready.
        // Sending null at the end flushes the rest.
        if (avcodec_send_frame(codec, frame) < 0) throw std::runtime_error("encoding failed");
        AVPacket* packet = av_packet_alloc();
        while (avcodec_receive_packet(codec, packet) == 0) {
            // Converts timestamps from the encoder's time base to the stream's, which may differ
            // after the header is written.
            av_packet_rescale_ts(packet, codec->time_base, m_format->streams[stream]->time_base);
            packet->stream_index = stream;
            if (av_interleaved_write_frame(m_format, packet) < 0) {
                // The packet is freed before throwing so it does not leak.
                av_packet_free(&packet);
                throw std::runtime_error("writing failed");
            }
        }
        av_packet_free(&packet);
    }

    void End() {
        if (av_write_trailer(m_format) < 0) throw std::runtime_error("cannot finish the file");
    }

private:
    std::string m_path;
    AVFormatContext* m_format = nullptr;
    std::vector<AVCodecContext*> m_codecs;
};

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;

FramePointer NewFrame() {
    FramePointer frame(av_frame_alloc());
    if (!frame) throw std::runtime_error("out of memory");
    return frame;
}

// Encodes the tone on an audio stream, frame by frame, up to endFrame.
void EncodeTone(Muxer& muxer, int stream, const Tone& tone, long long& nextFrame, long long endFrame) {
    AVCodecContext* codec = muxer.Codec(stream);
    // An encoder that reports frame_size 0 accepts any count, so chunks of 1024 are used.
    int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    while (nextFrame < endFrame) {
        int count = static_cast<int>(std::min<long long>(frameSize, endFrame - nextFrame));
        // Fixed-size encoders get full frames. For example, with 300 samples left and a size of
        // 1024, the frame holds 1024 samples and those past endFrame are zeros.
        if (codec->frame_size > 0 && !(codec->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) count = frameSize;
        FramePointer frame = NewFrame();
        frame->nb_samples = count;
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("out of memory");
        int channels = codec->ch_layout.nb_channels;
        for (int i = 0; i < count; ++i) {
            double value = nextFrame + i < endFrame ? ToneSample(tone, nextFrame + i) : 0.0;
            for (int channel = 0; channel < channels; ++channel) {
                // Planar float writes each channel to its own plane. Packed 16-bit writes the
                // channels one after another in plane 0, so amplitude 0.5 becomes 16383.
                switch (codec->sample_fmt) {
                case AV_SAMPLE_FMT_FLTP:
                    reinterpret_cast<float*>(frame->data[channel])[i] = static_cast<float>(value);
                    break;
                case AV_SAMPLE_FMT_S16:
                    reinterpret_cast<int16_t*>(frame->data[0])[i * channels + channel] = static_cast<int16_t>(value * 32767);
                    break;
                default:
                    throw std::runtime_error("unexpected sample format");
                }
            }
        }
        // With a time base of 1/rate, pts counts samples.
        frame->pts = nextFrame;
        muxer.Encode(stream, frame.get());
        nextFrame += count;
    }
}

void ConfigureAudio(AVCodecContext* codec, const AVCodec* encoder, const Tone& tone, AVSampleFormat format) {
    codec->sample_fmt = format;
    codec->sample_rate = tone.rate;
    av_channel_layout_default(&codec->ch_layout, tone.channels);
    codec->time_base = AVRational{ 1, tone.rate };
    // Bit rate for encoders that use one.
    codec->bit_rate = 96000;
    (void)encoder;
}

}  // namespace

void WriteWav(const std::string& path, const Tone& tone) {
    // Frames are rounded and each sample is 2 bytes: 0.3 s at 44100 Hz in stereo is 13230 frames
    // and 52920 data bytes.
    long long frames = std::llround(tone.seconds * tone.rate);
    uint32_t dataBytes = static_cast<uint32_t>(frames * tone.channels * 2);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // 36 is the header size after this field: 4 for WAVE, 8 and 16 for the fmt chunk, and 8 for
    // the data chunk's own header.
    WriteLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    // A 16-byte fmt body with format code 1, which is integer PCM in the WAV standard.
    WriteLittleEndian(out, 16, 4);
    WriteLittleEndian(out, 1, 2);
    WriteLittleEndian(out, static_cast<uint32_t>(tone.channels), 2);
    WriteLittleEndian(out, static_cast<uint32_t>(tone.rate), 4);
    // Byte rate is rate * channels * 2, followed by the block size channels * 2 and 16 bits per
    // sample.
    WriteLittleEndian(out, static_cast<uint32_t>(tone.rate * tone.channels * 2), 4);
    WriteLittleEndian(out, static_cast<uint32_t>(tone.channels * 2), 2);
    WriteLittleEndian(out, 16, 2);
    out.write("data", 4);
    WriteLittleEndian(out, dataBytes, 4);
    for (long long i = 0; i < frames; ++i) {
        auto sample = static_cast<int16_t>(std::lround(ToneSample(tone, i) * 32767));
        // Every channel gets the same sample, so stereo files have identical sides.
        for (int channel = 0; channel < tone.channels; ++channel) WriteLittleEndian(out, static_cast<uint16_t>(sample), 2);
    }
}

bool WriteOggVorbis(const std::string& path, const Tone& tone) {
    // Turns FFmpeg logging off for the whole process.
    av_log_set_level(AV_LOG_QUIET);
    // libvorbis is preferred. FFmpeg's own vorbis encoder is the fallback, and it needs
    // experimental compliance. Only the absence of both returns false; other failures throw.
    const AVCodec* encoder = avcodec_find_encoder_by_name("libvorbis");
    bool experimental = false;
    if (encoder == nullptr) {
        encoder = avcodec_find_encoder_by_name("vorbis");
        experimental = true;
    }
    if (encoder == nullptr) return false;
    Muxer muxer(path);
    int stream = muxer.AddStream(encoder, [&](AVCodecContext* codec) {
        ConfigureAudio(codec, encoder, tone, AV_SAMPLE_FMT_FLTP);
        if (experimental) codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    });
    muxer.Begin();
    long long next = 0;
    EncodeTone(muxer, stream, tone, next, std::llround(tone.seconds * tone.rate));
    // Flushes the encoder before the trailer is written.
    muxer.Encode(stream, nullptr);
    muxer.End();
    return true;
}

std::string WriteVideo(const std::string& path, const VideoSpec& spec) {
    try {
        av_log_set_level(AV_LOG_QUIET);
        const AVCodec* videoEncoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (videoEncoder == nullptr) return "no MPEG-4 encoder";
        Muxer muxer(path);
        int video = muxer.AddStream(videoEncoder, [&](AVCodecContext* codec) {
            codec->width = spec.width;
            codec->height = spec.height;
            codec->pix_fmt = AV_PIX_FMT_YUV420P;
            // A time base of 1/fps makes each frame's pts its index.
            codec->time_base = AVRational{ 1, spec.framesPerSecond };
            codec->framerate = AVRational{ spec.framesPerSecond, 1 };
            // A keyframe every 4 frames, with no B-frames to reorder the output.
            codec->gop_size = 4;
            codec->max_b_frames = 0;
            codec->bit_rate = 400000;
        });
        int audio = -1;
        Tone tone;
        tone.rate = 22050;
        tone.channels = 1;
        if (spec.withSound) {
            const AVCodec* audioEncoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
            if (audioEncoder == nullptr) return "no PCM encoder";
            audio = muxer.AddStream(audioEncoder, [&](AVCodecContext* codec) {
                ConfigureAudio(codec, audioEncoder, tone, AV_SAMPLE_FMT_S16);
                // Leaves the size at 0 so EncodeTone sends exact counts in chunks of 1024.
                codec->frame_size = 0;
            });
        }
        muxer.Begin();
        AVCodecContext* codec = muxer.Codec(video);
        long long nextAudio = 0;
        for (size_t index = 0; index < spec.colors.size(); ++index) {
            if (audio >= 0) {
                // Audio is written up to the end time of this video frame before the frame itself,
                // so both streams advance together. At 10 fps, frame 0 takes audio up to sample
                // 2205.
                long long until = static_cast<long long>(index + 1) * tone.rate / spec.framesPerSecond;
                EncodeTone(muxer, audio, tone, nextAudio, until);
            }
            FramePointer frame = NewFrame();
            frame->format = codec->pix_fmt;
            frame->width = codec->width;
            frame->height = codec->height;
            if (av_frame_get_buffer(frame.get(), 0) < 0) return "out of memory";
            uint32_t color = spec.colors[index];
            // The colour is packed as 0xRRGGBB.
            double red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
            // BT.601, limited range: what the decoder turns back into the same colour.
            auto y = static_cast<uint8_t>(std::lround(16 + 0.257 * red + 0.504 * green + 0.098 * blue));
            auto u = static_cast<uint8_t>(std::lround(128 - 0.148 * red - 0.291 * green + 0.439 * blue));
            auto v = static_cast<uint8_t>(std::lround(128 + 0.439 * red - 0.368 * green - 0.071 * blue));
            for (int row = 0; row < codec->height; ++row)
                std::fill_n(frame->data[0] + row * frame->linesize[0], codec->width, y);
            // In 4:2:0 video the two chroma planes are half the width and half the height.
            for (int row = 0; row < codec->height / 2; ++row) {
                std::fill_n(frame->data[1] + row * frame->linesize[1], codec->width / 2, u);
                std::fill_n(frame->data[2] + row * frame->linesize[2], codec->width / 2, v);
            }
            frame->pts = static_cast<int64_t>(index);
            muxer.Encode(video, frame.get());
        }
        // Flushes video, then audio, then writes the trailer.
        muxer.Encode(video, nullptr);
        if (audio >= 0) muxer.Encode(audio, nullptr);
        muxer.End();
        return {};
    } catch (const std::exception& error) {
        // Any thrown error becomes the returned message. Muxer's destructor frees what was made
        // while the exception unwinds.
        return error.what();
    }
}

}  // namespace ZavikBasicMediaTests
