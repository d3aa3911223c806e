/*
 * Declares Renderer, which both modes.cpp and the test program call.
 */
#pragma once
int Renderer();
