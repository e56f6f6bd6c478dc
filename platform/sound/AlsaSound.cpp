// The sound card through ALSA: the default PCM, one blocking read or write
// per buffer on the device's thread.
#include <alsa/asoundlib.h>

#include "foundation/core/Log.h"
#include "platform/sound/SoundBackend.h"

namespace vsound {

namespace {

class AlsaStream : public Stream {
  public:
    AlsaStream(snd_pcm_t* pcm, bool capture, DWORD blockAlign)
        : m_pcm(pcm), m_capture(capture), m_blockAlign(blockAlign) {}

    // For playback, draining blocks until the frames already written have been heard, so closing
    // does not cut off the end.
    ~AlsaStream() override {
        snd_pcm_drain(m_pcm);
        snd_pcm_close(m_pcm);
    }

    DWORD transfer(std::unique_lock<std::mutex>& lk, std::condition_variable&, WAVEHDR* h,
                   const std::function<bool()>& aborted) override {
        char* data = h->lpData;
        DWORD length = h->dwBufferLength;
        // Counts whole frames: with a block of 4 bytes, a buffer of 1002 bytes gives 250 frames,
        // and the result is at most 1000.
        snd_pcm_uframes_t frames = length / m_blockAlign, done = 0;
        while (done < frames && !aborted()) {
            // The device's lock is released around the blocking call so that other threads can
            // queue, reset or close meanwhile; aborted() reads flags under that lock, so it is
            // taken again before the loop test.
            lk.unlock();
            // At most about a tenth of a second per call, so that a reset is
            // taken up soon.
            snd_pcm_uframes_t step = std::min<snd_pcm_uframes_t>(frames - done, 2205);
            char* at = data + done * m_blockAlign;
            snd_pcm_sframes_t n =
                m_capture ? snd_pcm_readi(m_pcm, at, step) : snd_pcm_writei(m_pcm, at, step);
            // A successful recovery, for example after an underrun, returns 0: done stays put and
            // the loop tries the same frames again. Other errors stay negative and end the
            // transfer.
            if (n < 0)
                n = snd_pcm_recover(m_pcm, static_cast<int>(n), 1);
            lk.lock();
            if (n < 0) {
                cpLog(LOG_ERR, "sound device failed: %s", snd_strerror(static_cast<int>(n)));
                break;
            }
            done += static_cast<snd_pcm_uframes_t>(n);
        }
        // Dropping discards what the card has not yet played, so a reset falls silent at once; the
        // PCM must then be prepared before it takes another write.
        if (aborted() && !m_capture) {
            snd_pcm_drop(m_pcm);
            snd_pcm_prepare(m_pcm);
        }
        return static_cast<DWORD>(done * m_blockAlign);
    }

  private:
    snd_pcm_t* m_pcm;
    bool m_capture;
    DWORD m_blockAlign;
};

}  // namespace

std::unique_ptr<Stream> openAlsaStream(bool capture, const WAVEFORMATEX& f, MMRESULT& err) {
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, "default",
                          capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, 0);
    if (rc < 0) {
        cpLog(LOG_INFO, "no sound device: %s", snd_strerror(rc));
        err = MMSYSERR_NODRIVER;
        return nullptr;
    }
    snd_pcm_format_t format = f.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // The last two arguments turn ALSA's resampling off and ask for a latency of 200000
    // microseconds, 0.2 s.
    rc = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, f.nChannels,
                            f.nSamplesPerSec, 0, 200000);
    if (rc < 0) {
        cpLog(LOG_INFO, "sound device refuses the format: %s", snd_strerror(rc));
        // No AlsaStream owns the PCM yet, so it has to be closed here.
        snd_pcm_close(pcm);
        err = WAVERR_BADFORMAT;
        return nullptr;
    }
    return std::make_unique<AlsaStream>(pcm, capture, f.nBlockAlign);
}

}  // namespace vsound
