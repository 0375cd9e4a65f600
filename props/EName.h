#pragma once
// The dressing the environment manager gives a course: snow or forest.
enum class EName { Snow = 0, Forest = 1 };
