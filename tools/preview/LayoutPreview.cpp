/*
 * Loads a layout, puts its root into a fresh scene and runs that scene under the Director, so that
 * it is live before the picture is taken. If a frame is asked for, the scene is stepped that many
 * times and the timeline is then set to that frame. What is handed on is the scene itself, marked
 * as covering the design area, so no bounds are filled in.
 */
#include "LayoutPreview.h"

#include "PreviewLog.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutLoader.h"

namespace preview {

bool buildLayoutPreview(const PreviewInput& input, const PreviewOptions& options, PreviewContent& out,
                        std::string& error) {
    const std::size_t mark = PreviewLog::getInstance().mark();
    engine::ui::LoadedLayout layout = engine::ui::LayoutLoader::load(input.loadName);
    if (!layout) {
        error = withEngineReason("cannot load layout " + input.loadName, mark);
        return false;
    }
    engine::RefPtr<engine::Node> root = layout.root;
    engine::RefPtr<engine::ui::Timeline> timeline = layout.timeline;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(root.get());

    engine::Director* director = engine::Director::getInstance();
    director->setRenderer(nullptr);  // the canvas draws; frames here only step the scene
    director->runWithScene(scene.get());
    director->mainLoop();  // the scene enters: widgets and particle systems start as in the game
    root->runAction(timeline.get());

    if (options.frame) {
        const int frame = *options.frame;
        if (timeline->getData().tracks.empty())
            PreviewLog::getInstance().note("the layout has no timeline tracks; --frame only runs its scene");
        else if (frame > timeline->getDuration())
            PreviewLog::getInstance().note("frame " + std::to_string(frame) +
                                           " is past the timeline's end (" +
                                           std::to_string(timeline->getDuration()) + ")");
        // The steps age the whole scene; the jump afterwards puts the timeline on the exact frame,
        // however far the steps moved it. Frame 0 takes no steps but still sets the timeline.
        for (int i = 0; i < frame; ++i) director->mainLoop();
        timeline->gotoFrameAndPause(frame);
    }
    out.node = scene.get();
    out.designArea = true;
    return true;
}

}  // namespace preview
