#pragma once
#include "engine/pch.h"
#include <gtest/gtest.h>
#include <gmock/gmock.h>
