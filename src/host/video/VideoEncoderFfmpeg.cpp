// The encoders and the muxer of FFmpeg's libraries, writing through the program's own output
// file so that the video is put in place only when whole.

#include <algorithm>
#include <cstring>
#include <exception>
#include <numeric>
#include <utility>
#include <vector>

#include "host/files/Printable.h"
#include "host/video/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace estirpe::host::video {

namespace {

// What the muxer writes gathers in a buffer of this size before FFmpeg hands it to Codecs::Write.
constexpr int kIoBufferBytes = 64 * 1024;
// A key picture at least every 10 s, so that players seek quickly.
constexpr Cycles kCyclesBetweenKeys = 10 * kTimerHz;

// Frees the streams along with the context, so videoStream and audioStream end here too. The
// custom I/O context behind pb is left to IoFree.
struct FormatFree {
  void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
// FFmpeg takes the pointer's address to null it; here that nulls the deleter's own copy.
struct CodecFree {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// avio_context_free does not free the buffer. It is read back from the context because FFmpeg may
// have swapped it for another than the one Open allocated.
struct IoFree {
  void operator()(AVIOContext* io) const {
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
// avcodec_open2 and avformat_write_header put the options they did not use back into the
// dictionary. Freeing it in a destructor covers that remainder, also when Check throws.
struct DictionaryFree {
  AVDictionary* dictionary = nullptr;
  ~DictionaryFree() { av_dict_free(&dictionary); }
};

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

}  // namespace

// What one video being written owns. FFmpeg's I/O context keeps the address of this object, so it
// must not move; VideoEncoder holds it through a pointer. Members go in reverse order, so the
// encoders and the format, which points at io, are gone before io is.
struct VideoEncoder::Codecs {
  files::OutputFile& out;
  std::string name;
  std::uint64_t place = 0;          // where the muxer writes next
  std::exception_ptr writeFailure;  // what the output file threw inside FFmpeg
  std::unique_ptr<AVIOContext, IoFree> io;
  std::unique_ptr<AVFormatContext, FormatFree> format;
  std::unique_ptr<AVCodecContext, CodecFree> video;
  std::unique_ptr<AVCodecContext, CodecFree> audio;
  // Both streams belong to format; these are plain pointers into it.
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  std::unique_ptr<AVFrame, FrameFree> picture;
  std::unique_ptr<AVFrame, FrameFree> sound;
  std::unique_ptr<AVPacket, PacketFree> packet;
  std::vector<float> samples;  // waiting for a whole frame
  // Also the next sound frame's timestamp, as the sound's time base is one sample.
  std::int64_t samplesSent = 0;
  // Samples the sound's encoder takes in one frame; set by OpenAudio, before any sound comes.
  int frameSize = 0;
  bool smallLastFrame = false;

  Codecs(files::OutputFile& file, std::string fileName) : out(file), name(std::move(fileName)) {}

  [[noreturn]] void Fail(const std::string& why) {
    throw files::OutputError("cannot write " + files::Printable(name) + ": " + why);
  }
  // Checks what an FFmpeg call returned; a failure to write is the output file's own error.
  void Check(int result, const char* what) {
    if (result >= 0) return;
    // The stored exception says more than FFmpeg's bare I/O error, so it goes first. The exchange
    // clears it, so it is thrown once.
    if (writeFailure) std::rethrow_exception(std::exchange(writeFailure, {}));
    Fail(std::string(what) + ": " + ErrorText(result));
  }

  // FFmpeg's write callback. Bytes that fall inside the file replace what is there, the rest is
  // appended: with 100 bytes in the file and place at 90, a block of 30 overwrites 10 and adds 20.
  // No exception may cross FFmpeg's C code, so it is kept in writeFailure for Check to throw
  // later.
  static int Write(void* opaque, std::uint8_t* data, int size) {
    auto& self = *static_cast<Codecs*>(opaque);
    try {
      std::string_view bytes(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
      const std::uint64_t end = self.out.Size();
      if (self.place < end) {
        const auto over =
            static_cast<std::size_t>(std::min<std::uint64_t>(end - self.place, bytes.size()));
        self.out.WriteAt(self.place, bytes.substr(0, over));
        bytes.remove_prefix(over);
        self.place += over;
      }
      // A seek may have gone past the end; zeros fill the gap so that the block lands at place.
      if (self.place > end) self.out.Write(std::string(self.place - end, '\0'));
      self.out.Write(bytes);
      self.place += bytes.size();
      return size;
    } catch (...) {
      // The first failure is the one kept, since later ones may just follow from it.
      if (!self.writeFailure) self.writeFailure = std::current_exception();
      return AVERROR(EIO);
    }
  }

  // FFmpeg's seek callback, given to it only for a rewritable output. It moves place and leaves
  // the file alone; the next Write acts on the new position.
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<Codecs*>(opaque);
    const auto size = static_cast<std::int64_t>(self.out.Size());
    std::int64_t to = 0;
    // AVSEEK_FORCE is a flag that may be added to whence, so it is masked off before the
    // comparison.
    switch (whence & ~AVSEEK_FORCE) {
      // A question about the file's size, not a move: place stays.
      case AVSEEK_SIZE:
        return size;
      case SEEK_SET:
        to = offset;
        break;
      case SEEK_CUR:
        to = static_cast<std::int64_t>(self.place) + offset;
        break;
      case SEEK_END:
        to = size + offset;
        break;
      default:
        return AVERROR(EINVAL);
    }
    // Before the start is refused; past the end is accepted, and Write fills the gap.
    if (to < 0) return AVERROR(EINVAL);
    self.place = static_cast<std::uint64_t>(to);
    return to;
  }

  const AVCodec* Find(const std::string& encoder, const char* kind) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    if (codec == nullptr) Fail("this FFmpeg has no " + std::string(kind) + " encoder " + encoder);
    return codec;
  }

  // Needs format already made, for its flags and for the new stream, and must run before the
  // file's header is written.
  void OpenVideo(const VideoSettings& settings, bool webm) {
    const std::string encoder = !settings.videoEncoder.empty() ? settings.videoEncoder
                                : webm                         ? "libvpx-vp9"
                                                               : "libx264";
    const AVCodec* codec = Find(encoder, webm ? "VP9" : "H.264");
    video.reset(avcodec_alloc_context3(codec));
    if (!video) Fail("out of memory");
    AVCodecContext& c = *video;
    c.width = settings.shape.width;
    c.height = settings.shape.height;
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    // One unit of time a frame: cycles / (per * kTimerHz) seconds.
    const FramePeriod period = settings.period;
    // Reduced to lowest terms so that both parts stay small enough for int. For kDisplayFrames,
    // 1193182 / (60 * 1193182) becomes 1/60.
    const Cycles common = std::gcd(period.cycles, period.per * kTimerHz);
    c.time_base = {static_cast<int>(period.cycles / common),
                   static_cast<int>(period.per * kTimerHz / common)};
    c.framerate = {c.time_base.den, c.time_base.num};
    c.sample_aspect_ratio = {settings.shape.aspectNum, settings.shape.aspectDen};
    // The seconds between key pictures turned into frames: at 60 frames a second, 10 * 60 = 600.
    c.gop_size = static_cast<int>(kCyclesBetweenKeys * period.per / period.cycles);
    // Without B-frames pictures leave the encoder in the order they are shown.
    c.max_b_frames = 0;
    // These four tell players how to turn the samples back into colours. They must agree with the
    // studio-range BT.601 that YuvOf computes, or the colours shift.
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_SMPTE170M;
    c.color_primaries = AVCOL_PRI_SMPTE170M;
    c.color_trc = AVCOL_TRC_SMPTE170M;
    // Such containers keep the codec's setup data in their own header, not in the stream of
    // packets. The encoder must know before it is opened.
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    DictionaryFree options;
    if (encoder == "libx264") {
      // Flat colours and few changes: the fastest preset keeps the picture as sharp; its files
      // are about twice as large as veryfast's, at 1.7 times the speed.
      av_dict_set(&options.dictionary, "preset", "ultrafast", 0);
      av_dict_set(&options.dictionary, "crf", "20", 0);
    } else if (encoder == "libvpx-vp9") {
      av_dict_set(&options.dictionary, "deadline", "realtime", 0);
      av_dict_set(&options.dictionary, "cpu-used", "8", 0);
      av_dict_set(&options.dictionary, "row-mt", "1", 0);
      av_dict_set(&options.dictionary, "crf", "30", 0);
      // For VP9 a bit rate of zero makes crf a constant-quality setting instead of a limit on
      // quality within a bit rate.
      av_dict_set(&options.dictionary, "b", "0", 0);
      // No lookahead: the encoder need not hold pictures back to see later ones.
      av_dict_set(&options.dictionary, "lag-in-frames", "0", 0);
    }
    Check(avcodec_open2(&c, codec, &options.dictionary), "opening the picture's encoder");
    videoStream = avformat_new_stream(format.get(), nullptr);
    if (videoStream == nullptr) Fail("out of memory");
    // After avcodec_open2, which produces the setup data that is copied here.
    Check(avcodec_parameters_from_context(videoStream->codecpar, &c), "the picture's stream");
    // A wish, not a promise: the muxer may choose another time base when the header is written,
    // which is why Drain rescales.
    videoStream->time_base = c.time_base;
    videoStream->avg_frame_rate = c.framerate;
    videoStream->sample_aspect_ratio = c.sample_aspect_ratio;
    picture.reset(av_frame_alloc());
    if (!picture) Fail("out of memory");
    picture->format = c.pix_fmt;
    picture->width = c.width;
    picture->height = c.height;
    picture->sample_aspect_ratio = c.sample_aspect_ratio;
    // One picture buffer, allocated here and reused for the whole video. Its rows may be padded
    // beyond the width, so SetPicture goes by linesize.
    Check(av_frame_get_buffer(picture.get(), 0), "a picture's memory");
  }

  void OpenAudio(const VideoSettings& settings, bool webm) {
    const std::string encoder = !settings.audioEncoder.empty() ? settings.audioEncoder
                                : webm                         ? "libopus"
                                                               : "aac";
    const AVCodec* codec = Find(encoder, webm ? "Opus" : "AAC");
    audio.reset(avcodec_alloc_context3(codec));
    if (!audio) Fail("out of memory");
    AVCodecContext& c = *audio;
    // Samples as floats, one plane or interleaved (the same thing for one channel), or 16 bits.
    c.sample_fmt = AV_SAMPLE_FMT_NONE;
    // Takes the first format in the encoder's own order of preference that SendSound can fill. An
    // encoder without a list ends in the failure below.
    for (const AVSampleFormat* f = codec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE;
         ++f) {
      if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_S16 ||
          *f == AV_SAMPLE_FMT_S16P) {
        c.sample_fmt = *f;
        break;
      }
    }
    if (c.sample_fmt == AV_SAMPLE_FMT_NONE)
      Fail("the sound's encoder " + encoder + " takes no usual samples");
    av_channel_layout_default(&c.ch_layout, 1);
    c.sample_rate = kSampleRate;
    // Timestamps count samples.
    c.time_base = {1, kSampleRate};
    c.bit_rate = webm ? 64000 : 96000;
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    DictionaryFree options;
    // A speaker's square waves lose nothing that matters with FFmpeg's faster AAC search, which
    // takes a third of the time of the default one.
    if (encoder == "aac") av_dict_set(&options.dictionary, "aac_coder", "fast", 0);
    Check(avcodec_open2(&c, codec, &options.dictionary), "opening the sound's encoder");
    audioStream = avformat_new_stream(format.get(), nullptr);
    if (audioStream == nullptr) Fail("out of memory");
    Check(avcodec_parameters_from_context(audioStream->codecpar, &c), "the sound's stream");
    audioStream->time_base = c.time_base;
    // Zero means the encoder takes frames of any length; 960 samples are then 20 ms at 48000 a
    // second.
    frameSize = c.frame_size > 0 ? c.frame_size : 960;
    smallLastFrame = (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    // No sample memory yet: SendSound allocates it for each frame, as the last may be shorter.
    sound.reset(av_frame_alloc());
    if (!sound) Fail("out of memory");
  }

  // The order matters: the container first, then its I/O, then the encoders that add their streams
  // to it, and last the header, which needs both streams described.
  void Open(const VideoSettings& settings) {
    // The encoders' chatter stays out of the program's messages; their failures come back as
    // results, said in one line here.
    av_log_set_level(AV_LOG_QUIET);
    const bool webm = settings.container == Container::kWebm;
    AVFormatContext* made = nullptr;
    Check(avformat_alloc_output_context2(&made, nullptr, webm ? "webm" : "mp4", nullptr),
          "the container");
    format.reset(made);
    // Decides two things that must go together: whether the muxer may seek back, and whether MP4
    // is written so that it never has to.
    const bool rewritable = out.Rewritable();
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr) Fail("out of memory");
    // The 1 opens it for writing, and `this` comes back as opaque in Write and Seek. With no seek
    // function FFmpeg treats the output as a stream that cannot be rewound.
    io.reset(avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &Codecs::Write,
                                rewritable ? &Codecs::Seek : nullptr));
    if (!io) {
      // No context took the buffer over, so it is still ours to free.
      av_free(buffer);
      Fail("out of memory");
    }
    format->pb = io.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    OpenVideo(settings, webm);
    OpenAudio(settings, webm);
    packet.reset(av_packet_alloc());
    if (!packet) Fail("out of memory");
    DictionaryFree options;
    // Into a pipe or a device, where nothing can be filled in afterwards, MP4 goes in fragments.
    if (!webm && !rewritable) {
      // empty_moov writes a header without samples at the start, and frag_keyframe begins a new
      // fragment at each key picture, so nothing earlier needs patching.
      av_dict_set(&options.dictionary, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    }
    Check(avformat_write_header(format.get(), &options.dictionary), "the file's header");
  }

  // Writes every packet the encoder has ready.
  void Drain(AVCodecContext& codec, AVStream& stream) {
    for (;;) {
      const int result = avcodec_receive_packet(&codec, packet.get());
      // EAGAIN: the encoder wants more input first. EOF: it was told to end and has given its last
      // packet.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
      Check(result, "encoding");
      // One unit of the video's time base is one frame. Set before the rescaling, so that it is
      // converted together with the timestamps.
      if (&codec == video.get()) packet->duration = 1;
      // From the encoder's units to those the muxer settled on: with a stream in milliseconds,
      // frame 3 at 60 a second becomes 50.
      av_packet_rescale_ts(packet.get(), codec.time_base, stream.time_base);
      packet->stream_index = stream.index;
      // Holds packets back as needed to put picture and sound in order of time. It takes over the
      // packet's data and leaves the packet blank for the next round.
      Check(av_interleaved_write_frame(format.get(), packet.get()), "writing");
    }
  }

  // Sends the first `count` waiting samples as one frame and removes them; at least that many must
  // be waiting.
  void SendSound(int count) {
    AVCodecContext& c = *audio;
    sound->nb_samples = count;
    sound->format = c.sample_fmt;
    sound->sample_rate = c.sample_rate;
    av_channel_layout_uninit(&sound->ch_layout);
    Check(av_channel_layout_copy(&sound->ch_layout, &c.ch_layout), "the sound's channels");
    // Sizes the memory from the sample count, format and channels, so those are set first.
    Check(av_frame_get_buffer(sound.get(), 0), "a sound frame's memory");
    if (c.sample_fmt == AV_SAMPLE_FMT_FLTP || c.sample_fmt == AV_SAMPLE_FMT_FLT) {
      std::memcpy(sound->data[0], samples.data(), sizeof(float) * static_cast<std::size_t>(count));
    } else {
      auto* to = reinterpret_cast<std::int16_t*>(sound->data[0]);
      for (int i = 0; i < count; ++i) {
        // Clamped before scaling, or a louder sample would not fit 16 bits: 1.5 gives 32767, and
        // -1 gives -32767.
        to[i] = static_cast<std::int16_t>(
            std::clamp(samples[static_cast<std::size_t>(i)], -1.0F, 1.0F) * 32767.0F);
      }
    }
    sound->pts = samplesSent;
    samplesSent += count;
    samples.erase(samples.begin(), samples.begin() + count);
    const int sent = avcodec_send_frame(&c, sound.get());
    // Drops our reference before the result is checked, so the frame is empty for its next use
    // even if Check throws. The encoder keeps its own reference if it needs one.
    av_frame_unref(sound.get());
    Check(sent, "encoding the sound");
    Drain(c, *audioStream);
  }
};

// The file is kept by reference and must outlive the encoder. If Open throws, codecs_ is already
// built and frees whatever was set up so far.
VideoEncoder::VideoEncoder(files::OutputFile& out, const std::string& name,
                           const VideoSettings& settings)
    : codecs_(std::make_unique<Codecs>(out, name)) {
  codecs_->Open(settings);
}

// Defined here, where Codecs is a complete type. It only frees: without Finish no index is
// written.
VideoEncoder::~VideoEncoder() = default;

// The picture must have the size of the settings' shape, which the frame was allocated for.
void VideoEncoder::SetPicture(const YuvPicture& picture) {
  Codecs& c = *codecs_;
  AVFrame& frame = *c.picture;
  // The encoder may still hold a reference to this memory; if so, the frame moves to memory of its
  // own before it is overwritten.
  c.Check(av_frame_make_writable(&frame), "a picture's memory");
  const auto copy = [](const std::vector<std::uint8_t>& plane, int width, int height,
                       std::uint8_t* to, int stride) {
    for (int row = 0; row < height; ++row) {
      std::memcpy(to + static_cast<std::ptrdiff_t>(row) * stride,
                  plane.data() + static_cast<std::size_t>(row) * width,
                  static_cast<std::size_t>(width));
    }
  };
  copy(picture.y, picture.width, picture.height, frame.data[0], frame.linesize[0]);
  // 4:2:0: the chroma planes are half as wide and half as tall as the luma.
  copy(picture.u, picture.width / 2, picture.height / 2, frame.data[1], frame.linesize[1]);
  copy(picture.v, picture.width / 2, picture.height / 2, frame.data[2], frame.linesize[2]);
}

void VideoEncoder::AddFrame(std::int64_t index) {
  Codecs& c = *codecs_;
  // An encoder that kept the last frame gets a copy; the picture stays the same.
  c.Check(av_frame_make_writable(c.picture.get()), "a picture's memory");
  // The index is the timestamp itself, as the time base is one frame.
  c.picture->pts = index;
  c.Check(avcodec_send_frame(c.video.get(), c.picture.get()), "encoding a picture");
  c.Drain(*c.video, *c.videoStream);
}

void VideoEncoder::AddSound(std::span<const float> samples) {
  Codecs& c = *codecs_;
  // Whole frames go out at once and the rest waits: with frames of 1024, 4800 samples make four
  // and leave 704.
  c.samples.insert(c.samples.end(), samples.begin(), samples.end());
  while (static_cast<int>(c.samples.size()) >= c.frameSize) c.SendSound(c.frameSize);
}

// To be called once, after the last frame and sound: the encoders accept nothing more once they
// are told to end.
void VideoEncoder::Finish() {
  Codecs& c = *codecs_;
  if (!c.samples.empty()) {
    // The last samples; an encoder that takes only whole frames gets a little silence more.
    if (!c.smallLastFrame) c.samples.resize(static_cast<std::size_t>(c.frameSize), 0.0F);
    c.SendSound(static_cast<int>(c.samples.size()));
  }
  // A null frame tells an encoder to end; Drain then collects what it still held.
  c.Check(avcodec_send_frame(c.video.get(), nullptr), "encoding");
  c.Drain(*c.video, *c.videoStream);
  c.Check(avcodec_send_frame(c.audio.get(), nullptr), "encoding");
  c.Drain(*c.audio, *c.audioStream);
  // Only after both encoders are drained, since the index has to cover their last packets.
  c.Check(av_write_trailer(c.format.get()), "the file's index");
  avio_flush(c.io.get());
  // avio_flush returns nothing, so a failure in the last writes shows up only here.
  c.Check(c.io->error, "writing");
}

}  // namespace estirpe::host::video
