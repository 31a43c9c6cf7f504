#!/usr/bin/python3
# A stand-in for what a player might pick instead of a game here, for scripts/measure to set its
# CPU beside: a minimal pygame program on SDL's X11 framebuffer that plays the same picture at the
# same rate. Each tick it erases the square the links can reach around the last cart, moves a cart
# with undamped pendulums on it toward the cursor, draws the clock's text, the cart, the links and
# their dots, and updates the changed rectangles. A click restarts it.
# Usage: pygame_peer.py WIDTH HEIGHT INTERVAL_MS TRACK_Y CART_RADIUS CLOCK_RIGHT LINK_PX...
import math
import os
import sys

os.environ.setdefault("SDL_VIDEODRIVER", "x11")
os.environ.setdefault("SDL_FRAMEBUFFER_ACCELERATION", "0")
# Centred on the screen as the games are, whatever the window manager does.
os.environ.setdefault("SDL_VIDEO_CENTERED", "1")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
import pygame  # noqa: E402  (after SDL's settings)

width, height, interval, track, radius, clock_right = (int(v) for v in sys.argv[1:7])
links = [int(v) for v in sys.argv[7:]]
reach = sum(links) + 5
colours = [(0, 0, 255), (0, 187, 0)]
scale, gravity = 50.0, 9.81

pygame.init()
screen = pygame.display.set_mode((width, height))
pygame.display.set_caption("pygame peer")
font = pygame.font.SysFont("arial", 27)
pygame.time.set_timer(pygame.USEREVENT, interval)


def new_game():
    return {"x": 0.0, "v": 0.0, "angles": [0.001] * len(links), "spins": [0.0] * len(links),
            "elapsed": 0.0}


game = new_game()
cart_x = width // 2
screen.fill((255, 255, 255))
while True:
    event = pygame.event.wait()
    if event.type == pygame.QUIT:
        break
    if event.type == pygame.MOUSEBUTTONUP:
        game = new_game()
        screen.fill((255, 255, 255))
        pygame.display.flip()
        continue
    if event.type != pygame.USEREVENT:
        continue
    erased = pygame.Rect(cart_x - reach, track - radius - reach, 2 * reach, radius + 2 * reach)
    screen.fill((255, 255, 255), erased)
    span = interval / 1000 / 10
    drive = (pygame.mouse.get_pos()[0] - cart_x) / 40
    for _ in range(10):
        game["v"] += drive * span
        game["x"] += game["v"] * span
        for n, length in enumerate(links):
            arm = length / scale
            accel = (gravity * math.sin(game["angles"][n]) - drive * math.cos(game["angles"][n])) / arm
            game["spins"][n] += accel * span
            game["angles"][n] += game["spins"][n] * span
    game["elapsed"] += interval / 1000
    cart_x = width // 2 + round(game["x"] * scale)
    clock = pygame.Rect(5, 5, clock_right - 5, 31)
    screen.fill((255, 255, 255), clock)
    screen.blit(font.render(f"{game['elapsed']:g}", True, (0, 0, 0), (255, 255, 255)), (5, 5))
    pygame.draw.circle(screen, (255, 0, 0), (cart_x, track), radius)
    x, y = cart_x, track - radius
    for n, length in enumerate(links):
        tip = (x + round(length * math.sin(game["angles"][n])),
               y - round(length * math.cos(game["angles"][n])))
        pygame.draw.line(screen, colours[n], (x, y), tip, 5)
        pygame.draw.circle(screen, colours[n], tip, 5)
        x, y = tip
    pygame.display.update([clock, erased.union(
        pygame.Rect(cart_x - reach, track - radius - reach, 2 * reach, radius + 2 * reach))])
