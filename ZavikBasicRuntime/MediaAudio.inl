/* Sound effects, background music and the mixer that plays them.
 *
 * Every file is decoded with FFmpeg's libraries (WAV, Ogg Vorbis, and whatever else they
 * read); a relative name is found as images are (zbrt_GraphicsAssetPath). A sound effect is decoded whole when it is loaded and kept at its own sample
 * rate; the mixer resamples it while playing, which is also how its speed changes.
 * Background music is streamed: a thread decodes ahead into a ring buffer at the output
 * rate. A video's sound goes through a second ring buffer that PlayVideo fills.
 *
 * One mixer mixes everything into float stereo for one SDL audio device, opened on first
 * use. Without a usable device every audio function still works and plays nothing.
 * A lock guards all the mixer's state: the device's callback holds it while mixing. */

#include <SDL2/SDL.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>

enum
{
    ZBRT_AUDIO_RATE = 48000,
    ZBRT_AUDIO_DEVICE_FRAMES = 1024,
    /* Music decoded ahead of the mixer, in frames at the output rate. */
    ZBRT_MUSIC_BUFFER_FRAMES = ZBRT_AUDIO_RATE / 2,
    ZBRT_DECODE_CHUNK_FRAMES = 2048
};

#define ZBRT_MIN_SFX_SPEED (1.0 / 64.0)
#define ZBRT_MAX_SFX_SPEED 64.0

/* ---- Decoding ------------------------------------------------------------------------ */

/* Turns decoded frames of any sample format and layout into interleaved floats with one
 * channel (mono sources) or two (everything else, mixed down by FFmpeg). */
typedef struct zbrtAudioConverter
{
    SwrContext* resampler;
    int inputRate;
    int outputRate;
    int outputChannels;
    float* buffer;
    int bufferFrames;
} zbrtAudioConverter;

static bool zbrt_OpenAudioConverter(zbrtAudioConverter* converter, const AVCodecContext* codec, int outputRate)
{
    memset(converter, 0, sizeof *converter);
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0)
        return false;
    converter->inputRate = codec->sample_rate;
    converter->outputRate = outputRate > 0 ? outputRate : codec->sample_rate;
    converter->outputChannels = codec->ch_layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout outputLayout;
    av_channel_layout_default(&outputLayout, converter->outputChannels);
    AVChannelLayout inputLayout;
    if (av_channel_layout_copy(&inputLayout, &codec->ch_layout) < 0)
        return false;
    if (inputLayout.order == AV_CHANNEL_ORDER_UNSPEC)
    {
        int channels = inputLayout.nb_channels;
        av_channel_layout_uninit(&inputLayout);
        av_channel_layout_default(&inputLayout, channels);
    }
    int result = swr_alloc_set_opts2(&converter->resampler, &outputLayout, AV_SAMPLE_FMT_FLT, converter->outputRate,
        &inputLayout, codec->sample_fmt, codec->sample_rate, 0, NULL);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (result < 0 || swr_init(converter->resampler) < 0)
    {
        swr_free(&converter->resampler);
        return false;
    }
    return true;
}

static void zbrt_CloseAudioConverter(zbrtAudioConverter* converter)
{
    swr_free(&converter->resampler);
    free(converter->buffer);
    memset(converter, 0, sizeof *converter);
}

/* Converts one decoded frame (or, with null, what the resampler still holds) into the
 * converter's buffer. Gives the number of frames there, or -1 on failure. */
static int zbrt_ConvertAudio(zbrtAudioConverter* converter, const AVFrame* frame)
{
    int inputFrames = frame != NULL ? frame->nb_samples : 0;
    int capacity = swr_get_out_samples(converter->resampler, inputFrames);
    if (capacity < 0)
        return -1;
    if (capacity == 0)
        return 0;
    if (capacity > converter->bufferFrames)
    {
        float* buffer = (float*)realloc(converter->buffer, (size_t)capacity * (size_t)converter->outputChannels * sizeof(float));
        if (buffer == NULL)
            return -1;
        converter->buffer = buffer;
        converter->bufferFrames = capacity;
    }
    uint8_t* output[1] = { (uint8_t*)converter->buffer };
    return swr_convert(converter->resampler, output, capacity,
        frame != NULL ? (const uint8_t**)frame->extended_data : NULL, inputFrames);
}

/* Reads the audio stream of one file and hands out interleaved float frames. */
typedef struct zbrtAudioDecoder
{
    AVFormatContext* format;
    AVCodecContext* codec;
    AVPacket* packet;
    AVFrame* frame;
    zbrtAudioConverter converter;
    int streamIndex;
    /* Converted frames not handed out yet: converter.buffer[pendingOffset, pendingFrames). */
    int pendingOffset;
    int pendingFrames;
    bool inputEnded;
    bool decoderDrained;
    bool resamplerDrained;
} zbrtAudioDecoder;

static void zbrt_QuietenFFmpeg(void)
{
    static bool quiet;
    if (!quiet)
    {
        /* The runtime reports failures itself; the libraries' own chatter would only
         * clutter the program's output. */
        av_log_set_level(AV_LOG_QUIET);
        quiet = true;
    }
}

/* Opens a file for FFmpeg's libraries. The name is always taken as a file's path (a
 * name such as "http://..." or "concat:..." is never a protocol for the libraries). */
static int zbrt_OpenMediaFile(AVFormatContext** format, const char* path)
{
    size_t length = strlen(path);
    char* url = (char*)malloc(length + 6);
    if (url == NULL)
        return AVERROR(ENOMEM);
    memcpy(url, "file:", 5);
    memcpy(url + 5, path, length + 1);
    int result = avformat_open_input(format, url, NULL, NULL);
    free(url);
    return result;
}

/* Why a file could not be opened, in the words the other loaders use. */
static void zbrt_MediaOpenError(const char* path, int result, char* error, size_t errorSize)
{
    if (access(path, F_OK) != 0)
    {
        snprintf(error, errorSize, "file not found");
        return;
    }
    if (result == AVERROR_INVALIDDATA)
    {
        snprintf(error, errorSize, "the file's format is not recognised");
        return;
    }
    char reason[AV_ERROR_MAX_STRING_SIZE];
    av_strerror(result, reason, sizeof reason);
    snprintf(error, errorSize, "%s", reason);
}

/* Opens a codec context for one stream of an opened file. */
static AVCodecContext* zbrt_OpenStreamDecoder(AVFormatContext* format, int streamIndex)
{
    const AVCodecParameters* parameters = format->streams[streamIndex]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == NULL)
        return NULL;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    if (codec == NULL)
        return NULL;
    if (avcodec_parameters_to_context(codec, parameters) < 0 || avcodec_open2(codec, decoder, NULL) < 0)
    {
        avcodec_free_context(&codec);
        return NULL;
    }
    return codec;
}

static void zbrt_CloseAudioDecoder(zbrtAudioDecoder* decoder)
{
    zbrt_CloseAudioConverter(&decoder->converter);
    av_frame_free(&decoder->frame);
    av_packet_free(&decoder->packet);
    avcodec_free_context(&decoder->codec);
    avformat_close_input(&decoder->format);
    memset(decoder, 0, sizeof *decoder);
}

/* Opens the first audio stream of a file; outputRate 0 keeps the file's own rate. On
 * failure writes the reason into error and gives false. */
static bool zbrt_OpenAudioDecoder(zbrtAudioDecoder* decoder, const char* path, int outputRate, char* error, size_t errorSize)
{
    memset(decoder, 0, sizeof *decoder);
    zbrt_QuietenFFmpeg();
    int result = zbrt_OpenMediaFile(&decoder->format, path);
    if (result < 0)
    {
        zbrt_MediaOpenError(path, result, error, errorSize);
        return false;
    }
    if (avformat_find_stream_info(decoder->format, NULL) < 0)
    {
        snprintf(error, errorSize, "the file's format is not recognised");
        zbrt_CloseAudioDecoder(decoder);
        return false;
    }
    decoder->streamIndex = av_find_best_stream(decoder->format, AVMEDIA_TYPE_AUDIO, -1, -1, NULL, 0);
    if (decoder->streamIndex < 0)
    {
        snprintf(error, errorSize, "the file holds no sound");
        zbrt_CloseAudioDecoder(decoder);
        return false;
    }
    decoder->codec = zbrt_OpenStreamDecoder(decoder->format, decoder->streamIndex);
    if (decoder->codec == NULL || !zbrt_OpenAudioConverter(&decoder->converter, decoder->codec, outputRate))
    {
        snprintf(error, errorSize, "the file's sound cannot be decoded");
        zbrt_CloseAudioDecoder(decoder);
        return false;
    }
    decoder->packet = av_packet_alloc();
    decoder->frame = av_frame_alloc();
    if (decoder->packet == NULL || decoder->frame == NULL)
    {
        snprintf(error, errorSize, "out of memory");
        zbrt_CloseAudioDecoder(decoder);
        return false;
    }
    return true;
}

/* Decodes the next batch of frames into the pending buffer; false at the end of the
 * stream or on a decoding failure (which ends the stream too). */
static bool zbrt_DecodeMoreAudio(zbrtAudioDecoder* decoder)
{
    decoder->pendingOffset = 0;
    decoder->pendingFrames = 0;
    while (!decoder->resamplerDrained)
    {
        if (!decoder->decoderDrained)
        {
            int result = avcodec_receive_frame(decoder->codec, decoder->frame);
            if (result == 0)
            {
                int frames = zbrt_ConvertAudio(&decoder->converter, decoder->frame);
                av_frame_unref(decoder->frame);
                if (frames < 0)
                    return false;
                if (frames > 0)
                {
                    decoder->pendingFrames = frames;
                    return true;
                }
                continue;
            }
            if (result == AVERROR_EOF)
            {
                decoder->decoderDrained = true;
                continue;
            }
            if (result != AVERROR(EAGAIN))
                return false;
            if (decoder->inputEnded)
            {
                decoder->decoderDrained = true;
                continue;
            }
            result = av_read_frame(decoder->format, decoder->packet);
            if (result < 0)
            {
                /* End of the file (or a read failure, which ends it just the same). */
                decoder->inputEnded = true;
                avcodec_send_packet(decoder->codec, NULL);
                continue;
            }
            if (decoder->packet->stream_index == decoder->streamIndex)
            {
                /* A damaged packet is skipped; the stream goes on with the next one. */
                avcodec_send_packet(decoder->codec, decoder->packet);
            }
            av_packet_unref(decoder->packet);
            continue;
        }
        int frames = zbrt_ConvertAudio(&decoder->converter, NULL);
        decoder->resamplerDrained = true;
        if (frames > 0)
        {
            decoder->pendingFrames = frames;
            return true;
        }
    }
    return false;
}

/* Copies up to maxFrames decoded frames to output; fewer only at the end of the stream. */
static int zbrt_ReadAudio(zbrtAudioDecoder* decoder, float* output, int maxFrames)
{
    int channels = decoder->converter.outputChannels;
    int written = 0;
    while (written < maxFrames)
    {
        if (decoder->pendingOffset >= decoder->pendingFrames && !zbrt_DecodeMoreAudio(decoder))
            break;
        int count = decoder->pendingFrames - decoder->pendingOffset;
        if (count > maxFrames - written)
            count = maxFrames - written;
        memcpy(output + (size_t)written * (size_t)channels,
            decoder->converter.buffer + (size_t)decoder->pendingOffset * (size_t)channels,
            (size_t)count * (size_t)channels * sizeof(float));
        decoder->pendingOffset += count;
        written += count;
    }
    return written;
}

/* Goes back to the start of the file. */
static bool zbrt_RewindAudioDecoder(zbrtAudioDecoder* decoder)
{
    AVStream* stream = decoder->format->streams[decoder->streamIndex];
    int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (av_seek_frame(decoder->format, decoder->streamIndex, start, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(decoder->format, -1, INT64_MIN, 0, 0, 0) < 0)
        return false;
    avcodec_flush_buffers(decoder->codec);
    swr_close(decoder->converter.resampler);
    if (swr_init(decoder->converter.resampler) < 0)
        return false;
    decoder->pendingOffset = 0;
    decoder->pendingFrames = 0;
    decoder->inputEnded = false;
    decoder->decoderDrained = false;
    decoder->resamplerDrained = false;
    return true;
}

/* ---- Mixer state ------------------------------------------------------------------- */

/* A loaded sound effect and its one voice. */
typedef struct zbrtSound
{
    float* samples;
    long long frameCount;
    int channels;
    int rate;
    bool playing;
    bool paused;
    bool looping;
    double position;
    float volume;
    float pan;
    double speed;
} zbrtSound;

/* Float stereo frames at the output rate, written by one producer, read by the mixer. */
typedef struct zbrtAudioStream
{
    float* data;
    size_t capacity;
    size_t readIndex;
    size_t count;
    /* The producer has nothing more to add: once drained, the stream is over. */
    bool ended;
    bool active;
} zbrtAudioStream;

typedef struct zbrtAudioState
{
    pthread_mutex_t lock;
    pthread_cond_t changed;
    bool started;
    bool deviceOpen;
    SDL_AudioDeviceID device;
    int rate;
    /* Tests pull the mix themselves while the device is fed silence; the mixer then waits
     * for music that the decoding thread has not delivered yet instead of skipping it. */
    bool manualMixing;

    zbrtSound** sounds;
    long long soundCount;
    long long soundCapacity;

    zbrtAudioStream music;
    float musicVolume;
    pthread_t musicThread;
    bool musicThreadRunning;
    bool musicStopRequested;
    bool musicLoop;
    zbrtAudioDecoder musicDecoder;

    zbrtAudioStream video;
} zbrtAudioState;

static zbrtAudioState zbrtAudio = {
    .lock = PTHREAD_MUTEX_INITIALIZER,
    .changed = PTHREAD_COND_INITIALIZER,
    .rate = ZBRT_AUDIO_RATE,
    .musicVolume = 1.0f,
};

static void zbrt_LockAudio(void)
{
    pthread_mutex_lock(&zbrtAudio.lock);
}

static void zbrt_UnlockAudio(void)
{
    pthread_mutex_unlock(&zbrtAudio.lock);
}

/* ---- Streams ----------------------------------------------------------------------- */

static bool zbrt_OpenAudioStream(zbrtAudioStream* stream, size_t capacity)
{
    float* data = (float*)malloc(capacity * 2 * sizeof(float));
    if (data == NULL)
        return false;
    free(stream->data);
    stream->data = data;
    stream->capacity = capacity;
    stream->readIndex = 0;
    stream->count = 0;
    stream->ended = false;
    stream->active = true;
    return true;
}

static void zbrt_CloseAudioStream(zbrtAudioStream* stream)
{
    free(stream->data);
    memset(stream, 0, sizeof *stream);
}

/* Appends up to frameCount frames (with the lock held); gives how many fitted. */
static size_t zbrt_WriteAudioStream(zbrtAudioStream* stream, const float* frames, size_t frameCount)
{
    size_t room = stream->capacity - stream->count;
    if (frameCount > room)
        frameCount = room;
    size_t writeIndex = (stream->readIndex + stream->count) % stream->capacity;
    for (size_t i = 0; i < frameCount; ++i)
    {
        stream->data[writeIndex * 2] = frames[i * 2];
        stream->data[writeIndex * 2 + 1] = frames[i * 2 + 1];
        if (++writeIndex == stream->capacity)
            writeIndex = 0;
    }
    stream->count += frameCount;
    return frameCount;
}

/* Adds the stream's next frames to output (with the lock held). */
static void zbrt_MixAudioStream(zbrtAudioStream* stream, float* output, int frameCount, float volume)
{
    if (!stream->active)
        return;
    /* Never wait for more than the stream can hold: its producer would wait for room. */
    size_t wanted = (size_t)frameCount < stream->capacity ? (size_t)frameCount : stream->capacity;
    while (zbrtAudio.manualMixing && stream->active && !stream->ended && stream->count < wanted)
        pthread_cond_wait(&zbrtAudio.changed, &zbrtAudio.lock);
    if (!stream->active)
        return;
    size_t count = stream->count < (size_t)frameCount ? stream->count : (size_t)frameCount;
    for (size_t i = 0; i < count; ++i)
    {
        output[i * 2] += stream->data[stream->readIndex * 2] * volume;
        output[i * 2 + 1] += stream->data[stream->readIndex * 2 + 1] * volume;
        if (++stream->readIndex == stream->capacity)
            stream->readIndex = 0;
    }
    stream->count -= count;
    if (stream->ended && stream->count == 0)
        stream->active = false;
    if (count > 0)
        pthread_cond_broadcast(&zbrtAudio.changed);
}

/* ---- The mixer ---------------------------------------------------------------------- */

static float zbrt_SoundSample(const zbrtSound* sound, long long frame, int channel)
{
    if (frame >= sound->frameCount)
    {
        if (!sound->looping || sound->frameCount == 0)
            return 0.0f;
        frame %= sound->frameCount;
    }
    return sound->samples[frame * sound->channels + (sound->channels == 2 ? channel : 0)];
}

static void zbrt_MixSound(zbrtSound* sound, float* output, int frameCount, int outputRate)
{
    if (!sound->playing || sound->paused)
        return;
    if (sound->frameCount == 0)
    {
        sound->playing = false;
        return;
    }
    /* Linear balance: the far side fades out, the near side keeps its full level. */
    float leftGain = sound->volume * (sound->pan > 0.0f ? 1.0f - sound->pan : 1.0f);
    float rightGain = sound->volume * (sound->pan < 0.0f ? 1.0f + sound->pan : 1.0f);
    double step = (double)sound->rate / (double)outputRate * sound->speed;
    double position = sound->position;
    double length = (double)sound->frameCount;
    for (int i = 0; i < frameCount; ++i)
    {
        if (position >= length)
        {
            if (!sound->looping)
            {
                sound->playing = false;
                position = 0.0;
                break;
            }
            position = fmod(position, length);
        }
        long long index = (long long)position;
        float fraction = (float)(position - (double)index);
        float left = zbrt_SoundSample(sound, index, 0);
        float right = zbrt_SoundSample(sound, index, 1);
        float nextLeft = zbrt_SoundSample(sound, index + 1, 0);
        float nextRight = zbrt_SoundSample(sound, index + 1, 1);
        output[i * 2] += (left + (nextLeft - left) * fraction) * leftGain;
        output[i * 2 + 1] += (right + (nextRight - right) * fraction) * rightGain;
        position += step;
    }
    sound->position = position;
}

/* Mixes the next frameCount frames of everything that plays (with the lock held). */
static void zbrt_MixAudio(float* output, int frameCount)
{
    memset(output, 0, (size_t)frameCount * 2 * sizeof(float));
    for (long long i = 0; i < zbrtAudio.soundCount; ++i)
    {
        if (zbrtAudio.sounds[i] != NULL)
            zbrt_MixSound(zbrtAudio.sounds[i], output, frameCount, zbrtAudio.rate);
    }
    zbrt_MixAudioStream(&zbrtAudio.music, output, frameCount, zbrtAudio.musicVolume);
    zbrt_MixAudioStream(&zbrtAudio.video, output, frameCount, 1.0f);
    for (int i = 0; i < frameCount * 2; ++i)
    {
        if (output[i] > 1.0f)
            output[i] = 1.0f;
        else if (output[i] < -1.0f)
            output[i] = -1.0f;
    }
}

static void SDLCALL zbrt_AudioCallback(void* userData, Uint8* stream, int length)
{
    (void)userData;
    zbrt_LockAudio();
    if (zbrtAudio.manualMixing)
        memset(stream, 0, (size_t)length);
    else
        zbrt_MixAudio((float*)stream, length / (int)(2 * sizeof(float)));
    zbrt_UnlockAudio();
}

static void zbrt_StopAudio(void);

/* ALSA's error handler, as libasound declares it. */
typedef void (*zbrtAlsaErrorHandler)(const char* file, int line, const char* function, int error, const char* format, ...);

static void zbrt_IgnoreAlsaError(const char* file, int line, const char* function, int error, const char* format, ...)
{
    (void)file;
    (void)line;
    (void)function;
    (void)error;
    (void)format;
}

/* Without a sound card, ALSA prints its failed lookups on standard error while SDL probes
 * it; the runtime reports failures itself and a missing device is not one. SDL loads
 * libasound at run time, so the library is loaded here too (the same instance) and its
 * error handler replaced; a system without ALSA has nothing to silence. */
static void zbrt_SilenceAlsa(void)
{
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == NULL)
        return;
    int (*setHandler)(zbrtAlsaErrorHandler) = NULL;
    *(void**)&setHandler = dlsym(alsa, "snd_lib_error_set_handler");
    if (setHandler != NULL)
        setHandler(zbrt_IgnoreAlsaError);
    /* Kept loaded: the handler must stay in place for SDL's later calls. */
}

/* Opens the audio device the first time any sound is needed. */
static void zbrt_StartAudio(void)
{
    if (zbrtAudio.started)
        return;
    zbrtAudio.started = true;
    zbrt_QuietenFFmpeg();
    /* At the program's end, and also at an exit after a runtime error: the music thread
     * must not outlive what it reads from. */
    zbrt_OnFinalize(zbrt_StopAudio);
    static bool exitHandlerSet;
    if (!exitHandlerSet)
    {
        exitHandlerSet = true;
        atexit(zbrt_StopAudio);
    }
    zbrt_SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = ZBRT_AUDIO_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = ZBRT_AUDIO_DEVICE_FRAMES;
    wanted.callback = zbrt_AudioCallback;
    SDL_AudioSpec obtained;
    /* No changes allowed: SDL converts our float stereo to whatever the device takes. */
    zbrtAudio.device = SDL_OpenAudioDevice(NULL, 0, &wanted, &obtained, 0);
    if (zbrtAudio.device == 0)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    zbrtAudio.deviceOpen = true;
    zbrtAudio.rate = obtained.freq;
    SDL_PauseAudioDevice(zbrtAudio.device, 0);
}

/* ---- Sound effects ------------------------------------------------------------------ */

/* Loads a sound file whole. A file that cannot be read or decoded is a runtime error. */
long long ZavikBasicRuntime_LoadSfx(const char* soundPath)
{
    zbrt_StartAudio();
    soundPath = zbrt_Text(soundPath);
    char resolved[4096];
    zbrtAudioDecoder decoder;
    char error[256];
    if (!zbrt_OpenAudioDecoder(&decoder, zbrt_GraphicsAssetPath(soundPath, resolved, sizeof resolved), 0, error, sizeof error))
        zbrt_Fail("LoadSfx cannot load sound '%s': %s", soundPath, error);
    int channels = decoder.converter.outputChannels;
    int rate = decoder.converter.outputRate;
    /* Room for a second, and never less than one chunk: very low rates give tiny seconds. */
    size_t capacity = rate > ZBRT_DECODE_CHUNK_FRAMES ? (size_t)rate : (size_t)ZBRT_DECODE_CHUNK_FRAMES;
    size_t frameCount = 0;
    float* samples = (float*)malloc(capacity * (size_t)channels * sizeof(float));
    bool failed = samples == NULL;
    while (!failed)
    {
        if (frameCount + ZBRT_DECODE_CHUNK_FRAMES > capacity)
        {
            capacity *= 2;
            float* grown = (float*)realloc(samples, capacity * (size_t)channels * sizeof(float));
            if (grown == NULL)
            {
                failed = true;
                break;
            }
            samples = grown;
        }
        int count = zbrt_ReadAudio(&decoder, samples + frameCount * (size_t)channels, ZBRT_DECODE_CHUNK_FRAMES);
        frameCount += (size_t)count;
        if (count < ZBRT_DECODE_CHUNK_FRAMES)
            break;
    }
    zbrt_CloseAudioDecoder(&decoder);
    zbrtSound* sound = failed ? NULL : (zbrtSound*)calloc(1, sizeof *sound);
    if (sound == NULL)
    {
        free(samples);
        zbrt_Fail("out of memory");
    }
    sound->samples = samples;
    sound->frameCount = (long long)frameCount;
    sound->channels = channels;
    sound->rate = rate;
    sound->volume = 1.0f;
    sound->speed = 1.0;

    /* Handle h is slot h - 1; handles are never reused, so a freed one stays invalid. */
    zbrt_LockAudio();
    if (zbrtAudio.soundCount == zbrtAudio.soundCapacity)
    {
        long long newCapacity = zbrtAudio.soundCapacity == 0 ? 16 : zbrtAudio.soundCapacity * 2;
        zbrtSound** grown = (zbrtSound**)realloc(zbrtAudio.sounds, (size_t)newCapacity * sizeof *grown);
        if (grown == NULL)
        {
            zbrt_UnlockAudio();
            free(samples);
            free(sound);
            zbrt_Fail("out of memory");
        }
        zbrtAudio.sounds = grown;
        zbrtAudio.soundCapacity = newCapacity;
    }
    zbrtAudio.sounds[zbrtAudio.soundCount] = sound;
    long long handle = ++zbrtAudio.soundCount;
    zbrt_UnlockAudio();
    return handle;
}

/* Locks the mixer and gives the sound; a handle that names no loaded sound ends the
 * program with a runtime error. */
static zbrtSound* zbrt_LockSound(long long sfxReference)
{
    zbrt_LockAudio();
    if (sfxReference < 1 || sfxReference > zbrtAudio.soundCount || zbrtAudio.sounds[sfxReference - 1] == NULL)
    {
        zbrt_UnlockAudio();
        zbrt_Fail("invalid sound reference %lld", sfxReference);
    }
    return zbrtAudio.sounds[sfxReference - 1];
}

void ZavikBasicRuntime_FreeSfx(long long sfxReference)
{
    if (sfxReference == 0)
        return;
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    zbrtAudio.sounds[sfxReference - 1] = NULL;
    zbrt_UnlockAudio();
    free(sound->samples);
    free(sound);
}

/* Plays the sound from its start; a sound that was playing starts over. */
void ZavikBasicRuntime_PlaySfx(long long sfxReference)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    sound->position = 0.0;
    sound->playing = true;
    sound->paused = false;
    zbrt_UnlockAudio();
}

/* Looping on: the sound repeats until stopped, starting now if it was not playing.
 * Looping off: the pass under way plays to its end. */
void ZavikBasicRuntime_LoopSfx(long long sfxReference, bool loop)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    if (loop && !sound->playing)
    {
        sound->position = 0.0;
        sound->playing = true;
        sound->paused = false;
    }
    else if (!loop && sound->looping && sound->playing)
    {
        /* Keep the place within the current pass. */
        sound->position = fmod(sound->position, (double)(sound->frameCount > 0 ? sound->frameCount : 1));
    }
    sound->looping = loop;
    zbrt_UnlockAudio();
}

void ZavikBasicRuntime_PauseSfx(long long sfxReference)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    if (sound->playing)
        sound->paused = true;
    zbrt_UnlockAudio();
}

void ZavikBasicRuntime_ResumeSfx(long long sfxReference)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    sound->paused = false;
    zbrt_UnlockAudio();
}

void ZavikBasicRuntime_StopSfx(long long sfxReference)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    sound->playing = false;
    sound->paused = false;
    sound->position = 0.0;
    zbrt_UnlockAudio();
}

static float zbrt_ClampAudioLevel(float value, float minimum, float maximum, float previous)
{
    if (isnan(value))
        return previous;
    return value < minimum ? minimum : value > maximum ? maximum : value;
}

/* 0 silent to 1 full. */
void ZavikBasicRuntime_SetSfxVolume(long long sfxReference, float volume)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    sound->volume = zbrt_ClampAudioLevel(volume, 0.0f, 1.0f, sound->volume);
    zbrt_UnlockAudio();
}

/* -1 left only, 0 both sides, 1 right only. */
void ZavikBasicRuntime_SetSfxPan(long long sfxReference, float pan)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    sound->pan = zbrt_ClampAudioLevel(pan, -1.0f, 1.0f, sound->pan);
    zbrt_UnlockAudio();
}

/* 1 normal, 2 twice as fast and an octave higher, 0.5 half as fast. */
void ZavikBasicRuntime_SetSfxSpeed(long long sfxReference, double speed)
{
    zbrtSound* sound = zbrt_LockSound(sfxReference);
    if (!isnan(speed))
        sound->speed = speed < ZBRT_MIN_SFX_SPEED ? ZBRT_MIN_SFX_SPEED : speed > ZBRT_MAX_SFX_SPEED ? ZBRT_MAX_SFX_SPEED : speed;
    zbrt_UnlockAudio();
}

/* ---- Background music --------------------------------------------------------------- */

static void* zbrt_MusicThread(void* argument)
{
    (void)argument;
    float chunk[ZBRT_DECODE_CHUNK_FRAMES * 2];
    bool decodedThisPass = false;
    for (;;)
    {
        int count = zbrt_ReadAudio(&zbrtAudio.musicDecoder, chunk, ZBRT_DECODE_CHUNK_FRAMES);
        if (zbrtAudio.musicDecoder.converter.outputChannels == 1)
        {
            /* The stream holds stereo: a mono song sounds on both sides alike. */
            for (int i = count - 1; i >= 0; --i)
                chunk[i * 2] = chunk[i * 2 + 1] = chunk[i];
        }
        decodedThisPass = decodedThisPass || count > 0;
        zbrt_LockAudio();
        size_t written = 0;
        while (written < (size_t)count && !zbrtAudio.musicStopRequested)
        {
            written += zbrt_WriteAudioStream(&zbrtAudio.music, chunk + written * 2, (size_t)count - written);
            pthread_cond_broadcast(&zbrtAudio.changed);
            if (written < (size_t)count)
                pthread_cond_wait(&zbrtAudio.changed, &zbrtAudio.lock);
        }
        bool stop = zbrtAudio.musicStopRequested;
        bool loop = zbrtAudio.musicLoop;
        zbrt_UnlockAudio();
        if (stop)
            break;
        if (count < ZBRT_DECODE_CHUNK_FRAMES)
        {
            /* The end of the song: start over, unless a whole pass gave nothing. */
            if (loop && decodedThisPass && zbrt_RewindAudioDecoder(&zbrtAudio.musicDecoder))
            {
                decodedThisPass = false;
                continue;
            }
            break;
        }
    }
    zbrt_LockAudio();
    zbrtAudio.music.ended = true;
    pthread_cond_broadcast(&zbrtAudio.changed);
    zbrt_UnlockAudio();
    return NULL;
}

void ZavikBasicRuntime_StopBGM(void)
{
    zbrt_LockAudio();
    bool running = zbrtAudio.musicThreadRunning;
    zbrtAudio.musicStopRequested = true;
    zbrtAudio.music.active = false;
    pthread_cond_broadcast(&zbrtAudio.changed);
    zbrt_UnlockAudio();
    if (running)
    {
        pthread_join(zbrtAudio.musicThread, NULL);
        zbrtAudio.musicThreadRunning = false;
        zbrt_CloseAudioDecoder(&zbrtAudio.musicDecoder);
    }
    zbrt_LockAudio();
    zbrt_CloseAudioStream(&zbrtAudio.music);
    zbrt_UnlockAudio();
}

/* Plays a music file in the background, once or over and over, in place of the music
 * that was playing. A file that cannot be played is a runtime error. */
void ZavikBasicRuntime_PlayBGM(const char* songPath, bool loop)
{
    zbrt_StartAudio();
    ZavikBasicRuntime_StopBGM();
    songPath = zbrt_Text(songPath);
    char resolved[4096];
    char error[256];
    if (!zbrt_OpenAudioDecoder(&zbrtAudio.musicDecoder, zbrt_GraphicsAssetPath(songPath, resolved, sizeof resolved),
            zbrtAudio.rate, error, sizeof error))
        zbrt_Fail("PlayBGM cannot play '%s': %s", songPath, error);
    zbrt_LockAudio();
    zbrtAudio.musicStopRequested = false;
    zbrtAudio.musicLoop = loop;
    bool ready = zbrt_OpenAudioStream(&zbrtAudio.music, ZBRT_MUSIC_BUFFER_FRAMES);
    zbrt_UnlockAudio();
    if (!ready)
    {
        zbrt_CloseAudioDecoder(&zbrtAudio.musicDecoder);
        zbrt_Fail("out of memory");
    }
    if (pthread_create(&zbrtAudio.musicThread, NULL, zbrt_MusicThread, NULL) != 0)
    {
        zbrt_CloseAudioDecoder(&zbrtAudio.musicDecoder);
        zbrt_LockAudio();
        zbrt_CloseAudioStream(&zbrtAudio.music);
        zbrt_UnlockAudio();
        zbrt_Fail("PlayBGM cannot start the music");
    }
    zbrtAudio.musicThreadRunning = true;
}

/* 0 silent to 1 full; holds for every song until changed. */
void ZavikBasicRuntime_SetBgmVolume(float volume)
{
    zbrt_LockAudio();
    zbrtAudio.musicVolume = zbrt_ClampAudioLevel(volume, 0.0f, 1.0f, zbrtAudio.musicVolume);
    zbrt_UnlockAudio();
}

/* Ends the music, closes the device and lets SDL's audio go; the next sound starts it
 * afresh. Loaded sounds stay. */
static void zbrt_StopAudio(void)
{
    if (!zbrtAudio.started)
        return;
    ZavikBasicRuntime_StopBGM();
    if (zbrtAudio.deviceOpen)
    {
        SDL_CloseAudioDevice(zbrtAudio.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        zbrtAudio.deviceOpen = false;
    }
    zbrt_LockAudio();
    zbrt_CloseAudioStream(&zbrtAudio.video);
    zbrtAudio.manualMixing = false;
    zbrtAudio.rate = ZBRT_AUDIO_RATE;
    zbrt_UnlockAudio();
    zbrtAudio.started = false;
}

#ifdef ZAVIKBASIC_RUNTIME_TEST_HOOKS
/* ---- Test access -------------------------------------------------------------------- */

/* Stops the device from taking sound, so that a test pulls the mix itself. */
void ZavikBasicRuntimeTest_BeginManualAudio(void)
{
    zbrt_StartAudio();
    zbrt_LockAudio();
    zbrtAudio.manualMixing = true;
    zbrt_UnlockAudio();
}

void ZavikBasicRuntimeTest_EndManualAudio(void)
{
    zbrt_LockAudio();
    zbrtAudio.manualMixing = false;
    pthread_cond_broadcast(&zbrtAudio.changed);
    zbrt_UnlockAudio();
}

/* The next frameCount frames of the mix, as interleaved float stereo. */
void ZavikBasicRuntimeTest_MixAudio(float* output, int frameCount)
{
    zbrt_LockAudio();
    zbrt_MixAudio(output, frameCount);
    zbrt_UnlockAudio();
}

/* Frames per second of the mix. */
int ZavikBasicRuntimeTest_AudioRate(void)
{
    zbrt_StartAudio();
    return zbrtAudio.rate;
}

/* A loaded sound's decoded frames (interleaved), or null for a handle that names none. */
const float* ZavikBasicRuntimeTest_SoundSamples(long long sound, long long* frameCount, int* channels, int* rate)
{
    if (sound < 1 || sound > zbrtAudio.soundCount || zbrtAudio.sounds[sound - 1] == NULL)
        return NULL;
    const zbrtSound* entry = zbrtAudio.sounds[sound - 1];
    *frameCount = entry->frameCount;
    *channels = entry->channels;
    *rate = entry->rate;
    return entry->samples;
}

/* Whether the audio device opened. */
bool ZavikBasicRuntimeTest_AudioDeviceOpen(void)
{
    zbrt_StartAudio();
    return zbrtAudio.deviceOpen;
}

/* Frees every sound and stops the music and a video's sound, as at the start. */
void ZavikBasicRuntimeTest_ResetAudio(void)
{
    ZavikBasicRuntime_StopBGM();
    zbrt_LockAudio();
    for (long long i = 0; i < zbrtAudio.soundCount; ++i)
    {
        if (zbrtAudio.sounds[i] != NULL)
        {
            free(zbrtAudio.sounds[i]->samples);
            free(zbrtAudio.sounds[i]);
            zbrtAudio.sounds[i] = NULL;
        }
    }
    zbrtAudio.musicVolume = 1.0f;
    zbrt_CloseAudioStream(&zbrtAudio.video);
    zbrt_UnlockAudio();
}
#endif
