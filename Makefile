# Kestrum: the two commands of the README.
#   make run   installs what the program needs, builds the program alone and starts it
#   make test  installs what is missing, builds everything and runs every test
#   make test-sanitize  the same with AddressSanitizer and UndefinedBehaviorSanitizer,
#              in its own build folder; any report fails the test that made it
#   make gallery  draws the pictures for review by eye into $(BUILD)/gallery
#   make deb   builds the Debian package in build-deb/ (no tests) and checks it with lintian
#   make tidy  runs clang-tidy (the checks in .clang-tidy) over src/; any finding fails it
#   make format  lays out src/ with clang-format (.clang-format); scripts/format.sh --check only reports
BUILD ?= build
DEB_BUILD ?= build-deb
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# WERROR=ON turns compiler warnings into errors.
WERROR ?= OFF

.PHONY: run test test-sanitize build deps configure bench clean deb gallery tidy format

# The program alone. A build folder made by `make test` keeps its tests
# configured; a fresh one is configured without tests and benchmarks, so
# their packages are not needed.
run:
	@scripts/install-deps.sh --run
	@if [ -f $(BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD) >/dev/null; \
	else \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKESTRUM_TESTS=OFF -DKESTRUM_BENCH=OFF >/dev/null; \
	fi
	cmake --build $(BUILD) -j $(JOBS) --target kestrum
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: starting under Xvfb"; \
	  xvfb-run -a $(BUILD)/src/app/kestrum; \
	else \
	  $(BUILD)/src/app/kestrum; \
	fi

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKESTRUM_TESTS=ON -DKESTRUM_BENCH=ON -DKESTRUM_WERROR=$(WERROR) >/dev/null

# The fuzz tree is built by a nested cmake --build, which takes its job count
# from CMAKE_BUILD_PARALLEL_LEVEL.
build: configure
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest -j $(JOBS) --output-on-failure --timeout 600

SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/leaks.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DKESTRUM_SANITIZE=ON -DKESTRUM_TESTS=ON -DKESTRUM_BENCH=OFF >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest -j $(JOBS) --output-on-failure --timeout 1800

gallery: configure
	cmake --build $(BUILD) -j $(JOBS) --target gallery

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The Debian package, built with Debian's hardening flags (dpkg-buildflags;
# CMake does not read CPPFLAGS, so they join the compiler flags).
deb:
	@scripts/install-deps.sh --deb
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(DEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
	  -DKESTRUM_TESTS=OFF -DKESTRUM_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error,warning $(DEB_BUILD)/kestrum_*.deb

# Static checks, in their own build folder; not part of `make test` (too slow).
tidy:
	@scripts/install-deps.sh --tidy
	JOBS=$(JOBS) scripts/tidy.sh

format:
	@scripts/install-deps.sh --format
	scripts/format.sh

clean:
	rm -rf $(BUILD) $(DEB_BUILD)
