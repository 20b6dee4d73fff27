package org.canopyquest.game;

import org.libsdl.app.SDLActivity;

/** SDL's activity, loading the game's libraries; the game itself is native (libmain.so). */
public class CanopyActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"c++_shared", "SDL2", "SDL2_image", "SDL2_ttf", "SDL2_mixer", "main"};
    }

    @Override
    protected String[] getArguments() {
        return new String[0];
    }
}
