/*
 * Plays a GIF's frames in an image view. Either factory loads the GIF from a file or from bytes
 * and hands it to start. start keeps the GIF and its frame count, then schedules a repeating timer
 * that calls play every kFrameInterval seconds. The timer holds the view only weakly and stops on
 * destruction or removal.
 */
#include "app/GifImageView.h"

#include "platform/core/Timer.h"
#include "platform/ui/GifImage.h"

std::shared_ptr<GifImageView> GifImageView::initWithFrameFilePath(const ui::Rect& frame,
                                                                  const std::filesystem::path& path) {
    auto view = View::make<GifImageView>(frame);
    view->start(ui::GifImage::withContentsOfFile(path));
    return view;
}

std::shared_ptr<GifImageView> GifImageView::initWithFrameData(const ui::Rect& frame, std::string_view bytes) {
    auto view = View::make<GifImageView>(frame);
    view->start(ui::GifImage::withData(bytes));
    return view;
}

GifImageView::~GifImageView() {
    if (timer_) timer_->invalidate();
}

void GifImageView::start(std::shared_ptr<ui::GifImage> gif) {
    gif_ = std::move(gif);
    count_ = gif_ ? gif_->frameCount() : 0;
    std::weak_ptr<GifImageView> weak = std::static_pointer_cast<GifImageView>(shared_from_this());
    timer_ = core::Timer::scheduled(kFrameInterval, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->play();
    });
    // Shows a frame at once instead of after one interval: index_ starts at 0, so this is frame 1,
    // or frame 0 when count_ is 1.
    play();
}

void GifImageView::play() {
    if (count_ == 0) return; // nothing to draw, and no division by zero
    index_ = (index_ + 1) % count_;
    setImage(gif_->frameAt(index_));
}

void GifImageView::removeFromSuperview() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    ImageView::removeFromSuperview();
}
