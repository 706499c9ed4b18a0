/* Video playback with FFmpeg's libraries. PlayVideo plays a file to its end before it
 * returns: each picture is scaled to fit the screen (letterboxed, keeping its shape) and
 * shown with Flip, and the file's sound, if any, plays through the mixer. The pictures
 * keep the file's timing, measured by the clock. Closing the window ends the program
 * as it does at any other time. */

#include <libswscale/swscale.h>
#include <libavutil/imgutils.h>

enum
{
    /* Sound decoded ahead of the pictures; what does not fit is dropped. */
    ZBRT_VIDEO_AUDIO_BUFFER_FRAMES = ZBRT_AUDIO_RATE * 2
};

/* A picture more than this late is dropped rather than shown (never two in a row), so a
 * slow machine keeps up with the sound. The headless test mode shows every picture. */
#define ZBRT_VIDEO_LATE_SECONDS 0.1

typedef struct zbrtVideoPlayer
{
    AVFormatContext* format;
    AVCodecContext* videoCodec;
    AVCodecContext* audioCodec;
    int videoStream;
    int audioStream;
    AVPacket* packet;
    AVFrame* frame;
    struct SwsContext* scaler;
    SDL_Texture* texture;
    int textureWidth;
    int textureHeight;
    zbrtAudioConverter audio;
    bool audioPlaying;
    bool skippable;
    bool skipped;
    double startSeconds;      /* the clock when the first picture was due */
    bool started;
    int64_t firstTimestamp;
    double lastPictureSeconds;
    double frameSeconds;      /* one picture's duration */
    bool droppedLast;
    long long picturesShown;
} zbrtVideoPlayer;

static long long zbrtVideoPicturesShown;

static double zbrt_VideoClock(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static void zbrt_CloseVideoPlayer(zbrtVideoPlayer* player)
{
    if (player->audioPlaying)
    {
        /* Sound already queued plays to its end unless the video was skipped. */
        zbrt_LockAudio();
        zbrtAudio.video.ended = true;
        if (player->skipped || zbrtAudio.video.count == 0)
            zbrtAudio.video.active = false;
        zbrt_UnlockAudio();
    }
    zbrt_CloseAudioConverter(&player->audio);
    if (player->texture != NULL)
        SDL_DestroyTexture(player->texture);
    sws_freeContext(player->scaler);
    av_frame_free(&player->frame);
    av_packet_free(&player->packet);
    avcodec_free_context(&player->audioCodec);
    avcodec_free_context(&player->videoCodec);
    avformat_close_input(&player->format);
}

/* Looks at pending input without handing it to the program: with a skippable video, a
 * key, mouse button or controller button pressed now ends it, and that press is used up.
 * Everything else (the window's close button among it) goes the usual way. */
static void zbrt_VideoHandleEvents(zbrtVideoPlayer* player)
{
    SDL_PumpEvents();
    if (player->skippable)
    {
        SDL_Event events[32];
        static const Uint32 pressTypes[][2] = {
            { SDL_KEYDOWN, SDL_KEYDOWN },
            { SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN },
            { SDL_JOYBUTTONDOWN, SDL_JOYBUTTONDOWN },
            { SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONDOWN },
            { SDL_FINGERDOWN, SDL_FINGERDOWN },
        };
        for (size_t i = 0; i < sizeof pressTypes / sizeof pressTypes[0]; ++i)
        {
            int count;
            while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, pressTypes[i][0], pressTypes[i][1])) > 0)
            {
                for (int j = 0; j < count; ++j)
                {
                    if (events[j].type != SDL_KEYDOWN || !events[j].key.repeat)
                        player->skipped = true;
                }
            }
        }
    }
    zbrt_GraphicsPumpEvents();
}

/* Waits until the clock reaches the given time, watching for input meanwhile. */
static void zbrt_VideoWaitUntil(zbrtVideoPlayer* player, double dueSeconds)
{
    for (;;)
    {
        zbrt_VideoHandleEvents(player);
        double remaining = dueSeconds - zbrt_VideoClock();
        if (player->skipped || remaining <= 0.0)
            return;
        SDL_Delay(remaining > 0.01 ? 10 : (Uint32)(remaining * 1000.0) + 1);
    }
}

/* Copies the decoded picture to the screen's canvas and shows it. */
static void zbrt_VideoShowPicture(zbrtVideoPlayer* player, const AVFrame* frame)
{
    SDL_Renderer* renderer = zbrt_GraphicsRequireRenderer("PlayVideo");
    if (player->texture == NULL || player->textureWidth != frame->width || player->textureHeight != frame->height)
    {
        if (player->texture != NULL)
            SDL_DestroyTexture(player->texture);
        player->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame->width, frame->height);
        if (player->texture == NULL)
            return;
        SDL_SetTextureScaleMode(player->texture, SDL_ScaleModeLinear);
        player->textureWidth = frame->width;
        player->textureHeight = frame->height;
    }
    player->scaler = sws_getCachedContext(player->scaler, frame->width, frame->height, (enum AVPixelFormat)frame->format,
        frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, NULL, NULL, NULL);
    if (player->scaler == NULL)
        return;
    void* pixels;
    int pitch;
    if (SDL_LockTexture(player->texture, NULL, &pixels, &pitch) != 0)
        return;
    /* BGRA in memory is SDL's ARGB8888 on little-endian machines. */
    uint8_t* planes[4] = { (uint8_t*)pixels, NULL, NULL, NULL };
    int pitches[4] = { pitch, 0, 0, 0 };
    sws_scale(player->scaler, (const uint8_t* const*)frame->data, frame->linesize, 0, frame->height, planes, pitches);
    SDL_UnlockTexture(player->texture);

    /* The picture's shape on screen follows its pixel aspect ratio. */
    double pictureWidth = frame->width;
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        pictureWidth *= av_q2d(frame->sample_aspect_ratio);
    double scaleX = zbrtGraphics.width / pictureWidth;
    double scaleY = (double)zbrtGraphics.height / frame->height;
    double scale = scaleX < scaleY ? scaleX : scaleY;
    SDL_Rect target;
    target.w = (int)(pictureWidth * scale + 0.5);
    target.h = (int)(frame->height * scale + 0.5);
    target.x = (zbrtGraphics.width - target.w) / 2;
    target.y = (zbrtGraphics.height - target.h) / 2;

    SDL_SetRenderTarget(renderer, zbrtGraphics.canvas);
    SDL_RenderSetClipRect(renderer, NULL);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, player->texture, NULL, &target);
    /* The video keeps its own time: MaxFps must not hold its pictures back. */
    long long maxFps = zbrtGraphics.maxFps;
    zbrtGraphics.maxFps = 0;
    ZavikBasicRuntime_Flip();
    zbrtGraphics.maxFps = maxFps;
    zbrtGraphics.nextFrameCounter = 0;
    player->picturesShown++;
}

static void zbrt_VideoHandlePicture(zbrtVideoPlayer* player, AVFrame* frame)
{
    AVStream* stream = player->format->streams[player->videoStream];
    int64_t timestamp = frame->best_effort_timestamp;
    double seconds;
    if (timestamp == AV_NOPTS_VALUE)
    {
        seconds = player->started ? player->lastPictureSeconds + player->frameSeconds : 0.0;
    }
    else
    {
        if (!player->started)
            player->firstTimestamp = timestamp;
        seconds = (double)(timestamp - player->firstTimestamp) * av_q2d(stream->time_base);
    }
    if (!player->started)
    {
        player->started = true;
        player->startSeconds = zbrt_VideoClock();
    }
    player->lastPictureSeconds = seconds;
    double due = player->startSeconds + seconds;
    double now = zbrt_VideoClock();
    if (now - due > ZBRT_VIDEO_LATE_SECONDS && !player->droppedLast && !zbrtGraphics.headless)
    {
        player->droppedLast = true;
        zbrt_VideoHandleEvents(player);
        return;
    }
    player->droppedLast = false;
    zbrt_VideoWaitUntil(player, due);
    if (!player->skipped)
        zbrt_VideoShowPicture(player, frame);
}

static void zbrt_VideoHandleSound(zbrtVideoPlayer* player, const AVFrame* frame)
{
    int count = zbrt_ConvertAudio(&player->audio, frame);
    if (count <= 0)
        return;
    float* samples = player->audio.buffer;
    if (player->audio.outputChannels == 1)
    {
        /* The stream takes stereo: copy each mono frame to both sides, a chunk at a time. */
        float stereo[ZBRT_DECODE_CHUNK_FRAMES * 2];
        for (int offset = 0; offset < count; offset += ZBRT_DECODE_CHUNK_FRAMES)
        {
            int part = count - offset < ZBRT_DECODE_CHUNK_FRAMES ? count - offset : ZBRT_DECODE_CHUNK_FRAMES;
            for (int i = 0; i < part; ++i)
                stereo[i * 2] = stereo[i * 2 + 1] = samples[offset + i];
            zbrt_LockAudio();
            zbrt_WriteAudioStream(&zbrtAudio.video, stereo, (size_t)part);
            zbrt_UnlockAudio();
        }
        return;
    }
    zbrt_LockAudio();
    zbrt_WriteAudioStream(&zbrtAudio.video, samples, (size_t)count);
    zbrt_UnlockAudio();
}

/* Takes every frame the decoder has ready. */
static void zbrt_VideoReceive(zbrtVideoPlayer* player, AVCodecContext* codec, bool isVideo)
{
    while (!player->skipped && avcodec_receive_frame(codec, player->frame) == 0)
    {
        if (isVideo)
            zbrt_VideoHandlePicture(player, player->frame);
        else
            zbrt_VideoHandleSound(player, player->frame);
        av_frame_unref(player->frame);
    }
}

static void zbrt_OpenVideoSound(zbrtVideoPlayer* player)
{
    player->audioStream = av_find_best_stream(player->format, AVMEDIA_TYPE_AUDIO, -1, player->videoStream, NULL, 0);
    if (player->audioStream < 0)
        return;
    player->audioCodec = zbrt_OpenStreamDecoder(player->format, player->audioStream);
    if (player->audioCodec == NULL)
        return;
    zbrt_StartAudio();
    if (!zbrt_OpenAudioConverter(&player->audio, player->audioCodec, zbrtAudio.rate))
    {
        avcodec_free_context(&player->audioCodec);
        return;
    }
    zbrt_LockAudio();
    player->audioPlaying = zbrt_OpenAudioStream(&zbrtAudio.video, ZBRT_VIDEO_AUDIO_BUFFER_FRAMES);
    zbrt_UnlockAudio();
    if (!player->audioPlaying)
    {
        zbrt_CloseAudioConverter(&player->audio);
        avcodec_free_context(&player->audioCodec);
    }
}

/* Plays a video file on the screen to its end; when skippable, a key, mouse button or
 * controller button pressed meanwhile ends it early. A file that cannot be played is a
 * runtime error. */
void ZavikBasicRuntime_PlayVideo(const char* videoPath, bool skippable)
{
    zbrt_GraphicsRequireRenderer("PlayVideo");
    videoPath = zbrt_Text(videoPath);
    zbrt_QuietenFFmpeg();
    zbrtVideoPicturesShown = 0;

    zbrtVideoPlayer player;
    memset(&player, 0, sizeof player);
    player.skippable = skippable;
    player.audioStream = -1;
    const char* problem = NULL;
    char reason[256];
    char resolved[4096];
    const char* path = zbrt_GraphicsAssetPath(videoPath, resolved, sizeof resolved);
    int result = zbrt_OpenMediaFile(&player.format, path);
    if (result < 0)
    {
        zbrt_MediaOpenError(path, result, reason, sizeof reason);
        problem = reason;
    }
    else if (avformat_find_stream_info(player.format, NULL) < 0)
        problem = "the file's format is not recognised";
    else if ((player.videoStream = av_find_best_stream(player.format, AVMEDIA_TYPE_VIDEO, -1, -1, NULL, 0)) < 0)
        problem = "the file holds no video";
    else if ((player.videoCodec = zbrt_OpenStreamDecoder(player.format, player.videoStream)) == NULL)
        problem = "the file's video cannot be decoded";
    else if ((player.packet = av_packet_alloc()) == NULL || (player.frame = av_frame_alloc()) == NULL)
        problem = "out of memory";
    if (problem != NULL)
    {
        char message[sizeof reason];
        snprintf(message, sizeof message, "%s", problem);
        zbrt_CloseVideoPlayer(&player);
        zbrt_Fail("PlayVideo cannot play video '%s': %s", videoPath, message);
    }
    AVRational rate = av_guess_frame_rate(player.format, player.format->streams[player.videoStream], NULL);
    player.frameSeconds = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25.0;
    zbrt_OpenVideoSound(&player);

    bool inputEnded = false;
    while (!player.skipped && !inputEnded)
    {
        if (av_read_frame(player.format, player.packet) < 0)
        {
            inputEnded = true;
            avcodec_send_packet(player.videoCodec, NULL);
            zbrt_VideoReceive(&player, player.videoCodec, true);
            if (player.audioCodec != NULL)
            {
                avcodec_send_packet(player.audioCodec, NULL);
                zbrt_VideoReceive(&player, player.audioCodec, false);
            }
            break;
        }
        if (player.packet->stream_index == player.videoStream)
        {
            /* A damaged packet is skipped; the video goes on with the next one. */
            if (avcodec_send_packet(player.videoCodec, player.packet) == 0)
                zbrt_VideoReceive(&player, player.videoCodec, true);
        }
        else if (player.packet->stream_index == player.audioStream && player.audioCodec != NULL)
        {
            if (avcodec_send_packet(player.audioCodec, player.packet) == 0)
                zbrt_VideoReceive(&player, player.audioCodec, false);
        }
        av_packet_unref(player.packet);
    }
    /* A file whose packets hold no picture that decodes has not been played. */
    if (!player.started && !player.skipped)
    {
        zbrt_CloseVideoPlayer(&player);
        zbrt_Fail("PlayVideo cannot play video '%s': the file holds no picture that can be decoded", videoPath);
    }
    /* The last picture stays up for its own duration. */
    if (player.started && !player.skipped)
        zbrt_VideoWaitUntil(&player, player.startSeconds + player.lastPictureSeconds + player.frameSeconds);
    zbrtVideoPicturesShown = player.picturesShown;
    zbrt_CloseVideoPlayer(&player);
}

#ifdef ZAVIKBASIC_RUNTIME_TEST_HOOKS
/* Test access: how many pictures the latest PlayVideo showed. */
long long ZavikBasicRuntimeTest_VideoPicturesShown(void)
{
    return zbrtVideoPicturesShown;
}
#endif
