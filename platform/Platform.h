#pragma once
// Platform services are declared in the headers beside this one.
