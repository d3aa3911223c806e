/*
 * Defines kRawMode, which Renderer and Modes both add in.
 */
#pragma once
constexpr int kRawMode = 2;
