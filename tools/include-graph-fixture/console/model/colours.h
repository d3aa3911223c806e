/*
 * Defines kBlue, the constant that Blue, Headless and Renderer return or add.
 */
#pragma once
constexpr int kBlue = 1;
