// Includes the game-code check must refuse (marked BAD) and must let pass.
#include <string>
#include <SDL2/SDL.h>                     // BAD
#  include <SDL.h>                        // BAD
#include "sqlite3.h"                      // BAD
#include <GL/gl.h>                        // BAD
#include <GLES3/gl3.h>                    // BAD
#include <EGL/egl.h>                      // BAD
#include <epoxy/gl.h>                     // BAD
#include <spdlog/spdlog.h>                // BAD
#include <nlohmann/json.hpp>              // BAD
#include <btBulletDynamicsCommon.h>       // BAD
#include <LinearMath/btVector3.h>         // BAD
#if __has_include(<SDL2/SDL_mixer.h>)     // BAD
#endif
#include "platform/Component.h"
#include "gameplay/GameManager.h"
#include <glm/glm.hpp>
// #include <SDL2/SDL.h> in a comment is not an include
#include <sdl_like_name.h>
#include "mySDL.h"
